/*
 * Checks the endpoint classes against a real sound server whose volumes are read back through the
 * pactl tool. Each fixture test makes its own enumerator, walks from it to a collection, a device
 * and then a volume object, and compares what those say with what the server reports. The server
 * is shared by the fixture's tests, so a default or a volume set in one stays for the next, and
 * tests set the state they depend on. The last test runs without the fixture and points the client
 * at a socket that does not exist.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "platform/audio_endpoints/AudioEndpointVolume.h"
#include "platform/audio_endpoints/MMDevice.h"
#include "platform/audio_endpoints/MMDeviceCollection.h"
#include "platform/audio_endpoints/MMDeviceEnumerator.h"
#include "platform/audio_endpoints/PropertyStore.h"
#include "support/PactlVolumes.h"
#include "support/PrivateSoundServer.h"

using namespace platform::audio;
using testsupport::PactlVolumes;

namespace {

class AudioEndpoints : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The order of this list matters: the playback test expects the sinks back in it, by
        // position. The sink_name is what the endpoint id must be, and device.description is what
        // the friendly name must be.
        s_server = new testsupport::PrivateSoundServer({
            "module-null-sink sink_name=out1 sink_properties=device.description=Speakers",
            "module-null-sink sink_name=out2 sink_properties=device.description=Headphones",
            "module-null-sink sink_name=mono channels=1 sink_properties=device.description=Mono",
            "module-null-source source_name=mic1 description=Microphone",
        });
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here keeps gtest from running the test body, so tests may use the server
        // and the enumerator without checking them again.
        ASSERT_TRUE(s_server->Ready());
        ASSERT_EQ(MMDeviceEnumerator::CoCreateInstance(m_enumerator), S_OK);
    }

    struct Listed {
        std::string id, name;
    };
    // Walks the collection as a client would and returns id and friendly name in the collection's
    // own order. It also checks the upper bound, so each call tests the collection as well as
    // reading it.
    std::vector<Listed> List(EDataFlow flow)
    {
        std::shared_ptr<MMDeviceCollection> collection;
        EXPECT_EQ(m_enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, collection), S_OK);
        std::vector<Listed> out;
        uint32_t count = 0;
        collection->GetCount(count);
        for (uint32_t i = 0; i < count; ++i) {
            std::shared_ptr<MMDevice> device;
            EXPECT_EQ(collection->Item(i, device), S_OK);
            std::shared_ptr<PropertyStore> store;
            EXPECT_EQ(device->OpenPropertyStore(STGM_READ, store), S_OK);
            PROPVARIANT v;
            store->GetValue(PKEY_Device_FriendlyName, v);
            Listed l;
            device->GetId(l.id);
            l.name = v.pwszVal;
            out.push_back(l);
        }
        // The index equal to the count is the first one past the end: with three sinks, 0 to 2 are
        // good and 3 must be refused, leaving the pointer null.
        std::shared_ptr<MMDevice> none;
        EXPECT_EQ(collection->Item(count, none), E_INVALIDARG);
        EXPECT_EQ(none, nullptr);
        return out;
    }
    // Finds the endpoint by id and activates its volume object. An unknown id and a failed
    // activation both give null, so callers assert the result before using it.
    std::shared_ptr<AudioEndpointVolume> Open(EDataFlow flow, const std::string& id)
    {
        std::shared_ptr<MMDeviceCollection> collection;
        m_enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, collection);
        uint32_t count = 0;
        collection->GetCount(count);
        for (uint32_t i = 0; i < count; ++i) {
            std::shared_ptr<MMDevice> device;
            collection->Item(i, device);
            std::string deviceId;
            device->GetId(deviceId);
            std::shared_ptr<AudioEndpointVolume> volume;
            // The id is compared first, so devices that do not match are not activated.
            if (deviceId == id && device->Activate(volume) == S_OK)
                return volume;
        }
        return nullptr;
    }

    static testsupport::PrivateSoundServer* s_server;
    std::shared_ptr<MMDeviceEnumerator> m_enumerator;
};

testsupport::PrivateSoundServer* AudioEndpoints::s_server = nullptr;

} // namespace

TEST_F(AudioEndpoints, PlaybackIsTheSinksAndRecordingTheSourcesThatMonitorNothing)
{
    std::vector<Listed> sinks = List(eRender);
    ASSERT_EQ(sinks.size(), 3u);
    EXPECT_EQ(sinks[0].id, "out1");
    EXPECT_EQ(sinks[0].name, "Speakers");
    EXPECT_EQ(sinks[1].name, "Headphones");
    EXPECT_EQ(sinks[2].name, "Mono");
    std::vector<Listed> sources = List(eCapture);
    // PulseAudio gives each sink a monitor source, so the three sinks add three sources on the
    // server. A count of one shows that they are left out of the recording endpoints.
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].id, "mic1");
    EXPECT_EQ(sources[0].name, "Microphone");
}

TEST_F(AudioEndpoints, TheDefaultIsTheServersDefaultByItsUniqueName)
{
    // Two different names in turn show that the answer follows the server: a fixed or remembered
    // default could match one of them but not both.
    for (const char* name : {"out2", "out1"}) {
        ASSERT_TRUE(s_server->SetDefault("sink", name));
        std::shared_ptr<MMDevice> device;
        ASSERT_EQ(m_enumerator->GetDefaultAudioEndpoint(eRender, eConsole, device), S_OK);
        std::string id;
        device->GetId(id);
        EXPECT_EQ(id, name);
    }
    ASSERT_TRUE(s_server->SetDefault("source", "mic1"));
    std::shared_ptr<MMDevice> device;
    ASSERT_EQ(m_enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, device), S_OK);
    std::string id;
    device->GetId(id);
    EXPECT_EQ(id, "mic1");
}

TEST_F(AudioEndpoints, ScalarLevelsAreTheServersVolumesWithTheBalanceKept)
{
    // Both channels start at full volume, which the server counts as 65536, so a scalar s should
    // read back as s * 65536: 0.5 gives 32768 and 0.25 gives 16384.
    s_server->Pactl("set-sink-volume out1 100% 100%");
    auto volume = Open(eRender, "out1");
    ASSERT_NE(volume, nullptr);
    uint32_t channels = 0;
    EXPECT_EQ(volume->GetChannelCount(channels), S_OK);
    EXPECT_EQ(channels, 2u);

    EXPECT_EQ(volume->SetMasterVolumeLevelScalar(0.5f), S_OK);
    EXPECT_EQ(PactlVolumes(*s_server, "sink", "out1"), (std::vector<uint32_t>{32768, 32768}));
    EXPECT_EQ(volume->SetChannelVolumeLevelScalar(1, 0.25f), S_OK);
    EXPECT_EQ(PactlVolumes(*s_server, "sink", "out1"), (std::vector<uint32_t>{32768, 16384}));

    // The master is the loudest channel; moving it keeps the channels' ratio.
    float level = 0;
    EXPECT_EQ(volume->GetMasterVolumeLevelScalar(level), S_OK);
    EXPECT_FLOAT_EQ(level, 0.5f);
    // The loudest channel goes from 32768 to 65536, a factor of two, and the other must follow
    // from 16384 to 32768.
    EXPECT_EQ(volume->SetMasterVolumeLevelScalar(1.0f), S_OK);
    EXPECT_EQ(PactlVolumes(*s_server, "sink", "out1"), (std::vector<uint32_t>{65536, 32768}));

    // Volumes above 100 % (other mixers allow them) read as full scale.
    s_server->Pactl("set-sink-volume out1 150% 30%");
    EXPECT_EQ(volume->GetChannelVolumeLevelScalar(0, level), S_OK);
    EXPECT_FLOAT_EQ(level, 1.0f);
    EXPECT_EQ(volume->GetChannelVolumeLevelScalar(1, level), S_OK);
    // The server keeps whole steps of 1/65536, about 0.000015, so 30 % does not read back as
    // exactly 0.30.
    EXPECT_NEAR(level, 0.30f, 1e-4);

    // NaN compares false with everything, so a range check written as "below 0 or above 1" would
    // let it through; it needs its own case.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With two channels the valid indexes are 0 and 1, so 2 is the first bad one for both the
    // setter and the getter.
    EXPECT_EQ(volume->SetChannelVolumeLevelScalar(2, 0.5f), E_INVALIDARG);
    EXPECT_EQ(volume->GetChannelVolumeLevelScalar(2, level), E_INVALIDARG);
    EXPECT_EQ(volume->SetMasterVolumeLevelScalar(1.5f), E_INVALIDARG);
    EXPECT_EQ(volume->SetMasterVolumeLevelScalar(-0.1f), E_INVALIDARG);
    EXPECT_EQ(volume->SetChannelVolumeLevelScalar(0, nan), E_INVALIDARG);
    EXPECT_EQ(PactlVolumes(*s_server, "sink", "out1").size(), 2u);
}

TEST_F(AudioEndpoints, RecordingLevelsAndAMonoSink)
{
    auto mic = Open(eCapture, "mic1");
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->SetMasterVolumeLevelScalar(0.75f), S_OK);
    EXPECT_EQ(PactlVolumes(*s_server, "source", "mic1"), (std::vector<uint32_t>{49152, 49152}));

    auto mono = Open(eRender, "mono");
    ASSERT_NE(mono, nullptr);
    uint32_t channels = 0;
    mono->GetChannelCount(channels);
    EXPECT_EQ(channels, 1u);
    EXPECT_EQ(mono->SetChannelVolumeLevelScalar(0, 0.4f), S_OK);
    EXPECT_EQ(mono->SetChannelVolumeLevelScalar(1, 0.9f), E_INVALIDARG);
    // 0.4 * 65536 is 26214.4, and the server holds the whole number 26214. The single entry also
    // shows that the refused write to channel 1 added no channel.
    EXPECT_EQ(PactlVolumes(*s_server, "sink", "mono"), (std::vector<uint32_t>{26214}));
}

TEST_F(AudioEndpoints, AnEndpointThatGoesAwayIsReportedAsInvalidated)
{
    // pactl prints the index of the loaded module, which is needed below to unload exactly this
    // one.
    std::string module = s_server->Pactl("load-module module-null-sink sink_name=spare sink_properties=device.description=Spare");
    ASSERT_FALSE(module.empty());
    std::shared_ptr<MMDeviceCollection> collection;
    ASSERT_EQ(m_enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, collection), S_OK);
    auto volume = Open(eRender, "spare");
    ASSERT_NE(volume, nullptr);
    uint32_t count = 0;
    collection->GetCount(count);
    std::shared_ptr<MMDevice> spare;
    // The sink loaded last is expected at the end of the list. This device object is taken while
    // the sink still exists, so that activating it can be tried after the sink is gone.
    collection->Item(count - 1, spare);

    // The printed index ends with a newline, which is cut off before it goes into the next
    // command.
    s_server->Pactl("unload-module " + module.substr(0, module.find('\n')));
    // A start value other than zero, so that the zero expected below proves the failing call wrote
    // its output.
    uint32_t channels = 7;
    float level = 0.3f;
    EXPECT_EQ(volume->GetChannelCount(channels), AUDCLNT_E_DEVICE_INVALIDATED);
    EXPECT_EQ(channels, 0u);
    EXPECT_EQ(volume->GetMasterVolumeLevelScalar(level), AUDCLNT_E_DEVICE_INVALIDATED);
    EXPECT_EQ(volume->SetMasterVolumeLevelScalar(0.5f), AUDCLNT_E_DEVICE_INVALIDATED);
    std::shared_ptr<AudioEndpointVolume> again;
    EXPECT_EQ(spare->Activate(again), AUDCLNT_E_DEVICE_INVALIDATED);
    EXPECT_EQ(again, nullptr);
}

TEST(AudioEndpointsWithoutServer, TheEnumeratorCannotBeMade)
{
    const char* old = std::getenv("PULSE_SERVER");
    // The text is copied because setenv may invalidate the pointer getenv returned; afterwards
    // that pointer is compared with null and not read.
    std::string saved = old ? old : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/pulse/native", 1);
    std::shared_ptr<MMDeviceEnumerator> enumerator;
    EXPECT_EQ(MMDeviceEnumerator::CoCreateInstance(enumerator), E_FAIL);
    EXPECT_EQ(enumerator, nullptr);
    // A variable that was unset is removed again, not set to an empty string, so later tests in
    // this process see the environment as it was.
    if (old)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}
