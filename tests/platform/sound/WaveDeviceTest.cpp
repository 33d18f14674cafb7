/*
 * Drives the wave devices against a private sound server and checks which buffers come back, when,
 * in what order and with what bytes. A test opens a device with a Collector as its event target,
 * prepares and queues headers from a Buffers object, and then pumps the event loop, because
 * notifications reach the Collector through that loop. Callbacks refill or requeue buffers to keep
 * a stream running. Sound is verified by playing noise into a null sink and recording that sink's
 * monitor. The fixtures share one static server pointer, and the last test does without a server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <wx/event.h>

#include "platform/wave/WaveBackend.h"
#include "platform/wave/WaveEvent.h"
#include "support/CoreWaits.h"
#include "support/EventPump.h"
#include "support/PrivateSoundServer.h"
#include "support/RoundTrip.h"

using platform::WaveDevice;
using platform::WaveEvent;
using platform::WaveHeader;
using Dir = platform::WaveDevice::Direction;

namespace {

// Collects the notifications of the devices in the order the UI thread sees them.
class Collector : public wxEvtHandler {
public:
    Collector() { Bind(EVT_WAVE_NOTIFY, &Collector::OnWave, this); }
    std::vector<WaveEvent> events;
    // May be left empty or set to null while a device is running; events are then still collected,
    // but no buffer is requeued.
    std::function<void(const WaveEvent&)> onEvent;

private:
    void OnWave(WaveEvent& e)
    {
        // Stored before the callback runs, so a callback that looks at the list finds the current
        // event already in it.
        events.push_back(e);
        if (onEvent)
            onEvent(e);
    }
};

// Owns the sample memory together with the headers that point into it. The headers hold raw
// pointers, so the object has to outlive any queueing of them, and a copy would have headers that
// still point into the source's memory. The vectors value-initialise the bytes, so an untouched
// buffer is silence.
struct Buffers {
    Buffers(int count, uint32_t bytes) : memory(count, std::vector<uint8_t>(bytes)), headers(count)
    {
        for (int i = 0; i < count; ++i) {
            headers[i].data = memory[i].data();
            headers[i].bufferLength = bytes;
        }
    }
    std::vector<std::vector<uint8_t>> memory;
    std::vector<WaveHeader> headers;
};

// The same seed gives the same bytes on each run, so a failure can be repeated. Noise also makes a
// chance match elsewhere in a recording practically impossible, which the searches below depend
// on.
std::vector<uint8_t> NoiseBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(gen());
    return v;
}

// The two sinks run at the rate, width and channel count the playback test uses, so its samples
// need no conversion on the way and can be compared byte for byte.
const char* kSinks[] = {
    "module-null-sink sink_name=out16 format=s16le rate=48000 channels=2 sink_properties=device.description=Out16",
    "module-null-sink sink_name=out24 format=s24le rate=48000 channels=2 sink_properties=device.description=Out24",
    "module-null-source source_name=mic1 description=Mic1",
};

class WaveDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::EnsureWxApp();
        server = new testsupport::PrivateSoundServer({kSinks[0], kSinks[1], kSinks[2]});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->Ready()); }

    // A device number is a position in the current list and may shift when sinks come or go, so
    // tests look it up by name just before opening.
    static int InputNumber(const std::string& name)
    {
        auto names = platform::WaveBackend::Current().DeviceNames(Dir::Input);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        // No list position is negative, so a missing name cannot be taken for the first device.
        return -2;
    }
    static int OutputNumber(const std::string& name)
    {
        auto names = platform::WaveBackend::Current().DeviceNames(Dir::Output);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        return -2;
    }

    // The derived fixture uses this same pointer. That works because gtest finishes one suite,
    // including its teardown, before it sets up the next.
    static testsupport::PrivateSoundServer* server;
};
testsupport::PrivateSoundServer* WaveDeviceTest::server = nullptr;

TEST_F(WaveDeviceTest, ListsSinksAndSourcesWithRealInputsBeforeMonitors)
{
    auto outputs = platform::WaveBackend::Current().DeviceNames(Dir::Output);
    // Devices are listed by their description, Out16, and not by the sink_name out16.
    EXPECT_EQ(outputs, (std::vector<std::string>{"Out16", "Out24"}));
    auto inputs = platform::WaveBackend::Current().DeviceNames(Dir::Input);
    // One real source and the monitors of the two sinks.
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0], "Mic1");
    EXPECT_NE(inputs[1].find("Out16"), std::string::npos);
    EXPECT_NE(inputs[2].find("Out24"), std::string::npos);
}

TEST_F(WaveDeviceTest, RefusesUnknownDevicesAndFormats)
{
    Collector c;
    std::unique_ptr<WaveDevice> dev;
    // The listed outputs are numbers 0 and 1, so 7 is out of range while the format itself is
    // acceptable.
    EXPECT_EQ(platform::WaveBackend::Current().Open(Dir::Output, 7, platform::MakePcmFormat(48000, 16, 2), &c, dev),
              platform::WAVE_ERR_BADDEVICEID);
    EXPECT_EQ(platform::WaveBackend::Current().Open(Dir::Input, 0, platform::MakePcmFormat(48000, 32, 2), &c, dev),
              platform::WAVE_ERR_BADFORMAT);
    EXPECT_EQ(platform::WaveBackend::Current().Open(Dir::Input, 0, platform::MakePcmFormat(48000, 16, 3), &c, dev),
              platform::WAVE_ERR_BADFORMAT);
    // The three refused calls must leave the caller's pointer empty.
    EXPECT_FALSE(dev);
    // 11025 Hz, 8 bits, mono matches neither sink. Opening it has to work all the same, so a
    // format need not be the sink's own to be accepted.
    EXPECT_EQ(platform::WaveBackend::Current().Open(Dir::Output, platform::kDefaultWaveDevice,
                                                    platform::MakePcmFormat(11025, 8, 1), &c, dev),
              platform::WAVE_OK);
    ASSERT_TRUE(dev);
}

// What is played into a null sink comes back unchanged from its monitor: the devices move every
// byte in order at 16 and 24 bits.
TEST_F(WaveDeviceTest, PlaysIntoASinkWhatItsMonitorRecords)
{
    // At 16 bits a frame is 4 bytes, a buffer 2048 and the signal 96000; at 24 bits they are 6,
    // 3072 and 144000. Both signals last half a second, and the bit count also serves as the noise
    // seed.
    for (int bits : {16, 24}) {
        SCOPED_TRACE(bits);
        std::string sink = bits == 16 ? "Out16" : "Out24";
        WAVEFORMATEX fmt = platform::MakePcmFormat(48000, static_cast<uint16_t>(bits), 2);
        const uint32_t bufBytes = 512 * fmt.nBlockAlign;
        std::vector<uint8_t> played = NoiseBytes(fmt.nAvgBytesPerSec / 2 / fmt.nBlockAlign * fmt.nBlockAlign, bits);

        // Both are taken before the streams open and are looked at again after they have closed,
        // to tell a starved server from a faulty device.
        const auto serverWaits = testsupport::CoreWaits::OfProcesses(server->Processes());
        const auto ourWaits = testsupport::OurSoundThreads();
        Collector inC, outC;
        std::unique_ptr<WaveDevice> in, out;
        ASSERT_EQ(platform::WaveBackend::Current().Open(Dir::Input, InputNumber("Monitor of " + sink), fmt, &inC, in),
                  platform::WAVE_OK);
        ASSERT_EQ(platform::WaveBackend::Current().Open(Dir::Output, OutputNumber(sink), fmt, &outC, out),
                  platform::WAVE_OK);

        // As many output buffers as the engine queues: half a second of sound at least.
        const int outCount = static_cast<int>((fmt.nAvgBytesPerSec / 2 + bufBytes - 1) / bufBytes);
        // The division above rounds up: (96000 + 2047) / 2048 gives 47 buffers, 96256 bytes, just
        // over half a second. The 16 input buffers hold about 170 ms.
        Buffers inBufs(16, bufBytes), outBufs(outCount, bufBytes);
        std::vector<uint8_t> recorded;
        inC.onEvent = [&](const WaveEvent& e) {
            ASSERT_EQ(e.GetDevice(), in->Id());
            // Only bytesRecorded bytes count, since a buffer may come back partly filled. They are
            // copied before the header is queued again, because from then on the device may
            // overwrite them.
            recorded.insert(recorded.end(), e.GetHeader()->data, e.GetHeader()->data + e.GetHeader()->bytesRecorded);
            in->Queue(e.GetHeader());
        };
        // Silence first: a sink that wakes up renders its first few ms before its monitor
        // listens. Then the signal, then silence long enough to flush it through the monitor.
        const size_t lead = 8 * bufBytes;
        // Position in the whole played stream, silence included. It runs on across buffers and is
        // shared by the first filling and the later refills, so the signal continues without a
        // seam from one buffer to the next.
        size_t next = 0;
        // The test for next >= lead comes first because the subtraction is unsigned and would
        // wrap. At 16 bits, bytes 0 to 16383 are silence, 16384 to 112383 are the signal, and
        // zeros follow.
        auto fill = [&](WaveHeader* h) {
            for (uint32_t i = 0; i < h->bufferLength; ++i, ++next)
                h->data[i] = next >= lead && next - lead < played.size() ? played[next - lead] : 0;
        };
        int heard = 0;
        auto last = std::chrono::steady_clock::now();
        double longestMs = 0;
        outC.onEvent = [&](const WaveEvent& e) {
            ASSERT_EQ(e.GetDevice(), out->Id());
            ++heard;
            const auto now = std::chrono::steady_clock::now();
            // Goes into the failure and skip messages and decides nothing.
            longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            // Refilling stops once the closing silence is written. At 16 bits that limit is 112384
            // + 16384 = 128768 bytes, which is passed with the 63rd buffer; later returns are
            // counted but not queued again.
            if (next < lead + played.size() + 8 * bufBytes) {
                fill(e.GetHeader());
                out->Queue(e.GetHeader());
            }
        };
        for (auto& h : inBufs.headers) {
            in->Prepare(&h);
            ASSERT_EQ(in->Queue(&h), platform::WAVE_OK);
        }
        // Recording starts before the output is released, so the start of the sound cannot be
        // missed.
        ASSERT_EQ(in->Start(), platform::WAVE_OK);
        // Queued while paused, so playback begins with the whole queue waiting and does not run
        // dry during the filling.
        ASSERT_EQ(out->Pause(), platform::WAVE_OK);
        for (auto& h : outBufs.headers) {
            fill(&h);
            out->Prepare(&h);
            ASSERT_EQ(out->Queue(&h), platform::WAVE_OK);
        }
        ASSERT_EQ(out->Restart(), platform::WAVE_OK);
        // The first half says all sound has been written, the second that every written buffer has
        // come back. At 16 bits that is 63 * 2048 = 129024 bytes.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return next >= lead + played.size() + 8 * bufBytes && heard * bufBytes >= next; }, 10000));
        testsupport::PumpFor(200);
        // The buffers are declared after the devices and so are destroyed before them; closing
        // here ends their use in time. The devices' counters are still read below.
        out->Close();
        in->Close();

        // Find the start of the signal in the recording, then every byte must follow.
        const size_t probe = 64 * fmt.nBlockAlign;
        size_t at = std::string::npos;
        // Steps by whole frames, so a match cannot begin inside a sample. The bound leaves room
        // for the full signal after the match, and a recording shorter than the signal ends the
        // loop at once.
        for (size_t i = 0; i + played.size() <= recorded.size() && at == std::string::npos; i += fmt.nBlockAlign)
            if (std::memcmp(recorded.data() + i, played.data(), probe) == 0)
                at = i;
        // A server starved on a crowded machine renders late or leaps over the time it stood, faster
        // than any queue is refilled: its sink's sound then is no measure of the devices.
        const std::string starved = testsupport::StarvedServer(serverWaits, ourWaits, testsupport::kServerPeriodMs);
        // A skip needs proof of starvation; a missing signal without it is a failure. Skipping
        // leaves the whole test, so after a skip at 16 bits the 24-bit round is not run.
        if (at == std::string::npos && !starved.empty())
            GTEST_SKIP() << starved;
        ASSERT_NE(at, std::string::npos) << "signal not found in " << recorded.size() << " recorded bytes";
        const testsupport::RoundTrip trip = testsupport::CompareRoundTrip(
            recorded.data(), recorded.size(), at, played.data(), played.size(),
            testsupport::GraphPeriodBytes(server->Kind(), fmt.nBlockAlign));
        // The output runs dry only after its last buffer.
        const uint64_t dryAtEnd = testsupport::DryAtEnd(server->Kind(), next, fmt.nBlockAlign);
        // Both parts are needed: a sign of trouble and a starved server. A starved run that came
        // through whole is still judged below, and trouble without starvation fails there.
        if ((out->Underflows() > dryAtEnd ||
             !testsupport::OnlyGraphGaps(trip, played.size(), out->Underflows(), dryAtEnd, in->LostBytes())) &&
            !starved.empty())
            GTEST_SKIP() << starved << "; output underflows " << out->Underflows() << ", lost " << in->LostBytes()
                         << ", longest wait between two played buffers " << longestMs << " ms";
        const std::string waits = "longest wait between two played buffers " + std::to_string(static_cast<int>(longestMs)) + " ms; " +
                                  testsupport::WaitsText(serverWaits, ourWaits);
        // The message turns the matching length into time: 48000 equal bytes at 192000 bytes a
        // second means the recording departs after 250 ms.
        EXPECT_EQ(trip.same, played.size()) << "the recording departs from the signal after "
                                       << 1000.0 * trip.same / fmt.nAvgBytesPerSec << " ms, then " << trip.zeros
                                       << " zero bytes; output underflows " << out->Underflows()
                                       << ", input overflows " << in->Overflows() << ", lost " << in->LostBytes()
                                       << "; " << waits;
        EXPECT_LE(out->Underflows(), dryAtEnd) << "the output ran dry before its end; " << waits;
        testsupport::ExpectOnlyGraphGaps(trip, out->Underflows(), dryAtEnd, in->LostBytes());
    }
}

// Every buffer goes to the server when it is queued, and comes back only once the server has
// played it: never sooner than its place in the queue allows (a busy machine may make it later).
TEST_F(WaveDeviceTest, OutputBuffersComeBackAsTheyArePlayed)
{
    WAVEFORMATEX fmt = platform::MakePcmFormat(48000, 16, 2);
    const int count = 8, frames = 512;
    // 512 frames at 48 kHz last about 10.67 ms.
    const double bufferMs = frames * 1000.0 / fmt.nSamplesPerSec;
    Collector c;
    std::unique_ptr<WaveDevice> out;
    ASSERT_EQ(platform::WaveBackend::Current().Open(Dir::Output, OutputNumber("Out16"), fmt, &c, out), platform::WAVE_OK);
    Buffers bufs(count, frames * fmt.nBlockAlign);
    std::vector<std::chrono::steady_clock::time_point> back;
    // The time is taken when the event loop delivers the event, which can be later than the
    // server's playing but not earlier. Delays therefore cannot break the lower bound tested
    // below.
    c.onEvent = [&](const WaveEvent&) { back.push_back(std::chrono::steady_clock::now()); };
    out->Pause();
    for (auto& h : bufs.headers) {
        out->Prepare(&h);
        out->Queue(&h);
    }
    // Read before the restart, so the measured times include the call itself and cannot come out
    // too short.
    const auto start = std::chrono::steady_clock::now();
    out->Restart();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return back.size() == static_cast<size_t>(count); }, 10000));
    for (int k = 0; k < count; ++k) {
        const double ms = std::chrono::duration<double, std::milli>(back[k] - start).count();
        // The sink takes a few milliseconds ahead of what it plays: one buffer of slack.
        EXPECT_GE(ms, k * bufferMs) << "buffer " << k << " came back before it could have been played";
    }
    EXPECT_LE(out->Underflows(), 1u) << "the stream ran dry only after the last buffer";
}

TEST_F(WaveDeviceTest, PausedOutputHoldsItsBuffersAndResetGivesThemAllBack)
{
    WAVEFORMATEX fmt = platform::MakePcmFormat(48000, 16, 2);
    Collector c;
    std::unique_ptr<WaveDevice> out;
    ASSERT_EQ(platform::WaveBackend::Current().Open(Dir::Output, 0, fmt, &c, out), platform::WAVE_OK);
    // Six buffers of 512 frames last 64 ms, so the 150 ms wait below would be long enough to play
    // them all if the pause did not hold.
    Buffers bufs(6, 2048);
    out->Pause();
    for (auto& h : bufs.headers) {
        out->Prepare(&h);
        out->Queue(&h);
    }
    testsupport::PumpFor(150);
    EXPECT_TRUE(c.events.empty()) << "a paused device played";
    // A queued header still belongs to the device, so it cannot be unprepared until it has come
    // back.
    EXPECT_EQ(out->Unprepare(&bufs.headers[0]), platform::WAVE_ERR_STILLPLAYING);

    ASSERT_EQ(out->Reset(), platform::WAVE_OK);
    // Reset's notifications also arrive through the event loop. The result is not looked at here
    // because the count is asserted next.
    testsupport::PumpUntil([&] { return c.events.size() == 6; }, 1000);
    ASSERT_EQ(c.events.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(c.events[i].GetHeader(), &bufs.headers[i]) << "returned out of order";
        // Buffers handed back by a reset carry the same kind of event as played ones, so a
        // receiver cannot tell the two apart by kind.
        EXPECT_EQ(c.events[i].GetKind(), WaveEvent::OutputDone);
        EXPECT_EQ(out->Unprepare(&bufs.headers[i]), platform::WAVE_OK);
    }
}

TEST_F(WaveDeviceTest, InputResetReturnsTheQueueAndClosedDevicesStayQuiet)
{
    WAVEFORMATEX fmt = platform::MakePcmFormat(44100, 16, 2);
    Collector c;
    std::unique_ptr<WaveDevice> in;
    ASSERT_EQ(platform::WaveBackend::Current().Open(Dir::Input, 0, fmt, &c, in), platform::WAVE_OK);
    Buffers bufs(8, 2048);
    for (auto& h : bufs.headers) {
        in->Prepare(&h);
        in->Queue(&h);
    }
    in->Start();
    // No callback requeues here, so the eight headers can produce eight events at most. Waiting
    // for two makes sure recording is under way before the reset.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return c.events.size() >= 2; }, 3000));
    in->Reset();
    in->Close();
    testsupport::PumpFor(50);
    // The recorded buffers and those returned by the reset add up to the eight queued. Events
    // posted before the close are still delivered after it.
    EXPECT_EQ(c.events.size(), 8u) << "every buffer comes back exactly once";
    size_t seen = c.events.size();
    testsupport::PumpFor(150);
    EXPECT_EQ(c.events.size(), seen);
    // A closed device answers with an invalid handle, while one whose sink has vanished answers
    // with a missing driver, as the next test shows.
    EXPECT_EQ(in->Queue(&bufs.headers[0]), platform::WAVE_ERR_INVALHANDLE);
}

TEST_F(WaveDeviceTest, ASinkThatGoesAwayFailsItsDeviceAndGivesTheBuffersBack)
{
    std::string index = server->Pactl("load-module module-null-sink sink_name=gone sink_properties=device.description=Gone");
    ASSERT_FALSE(index.empty());
    WAVEFORMATEX fmt = platform::MakePcmFormat(44100, 16, 2);
    Collector c;
    std::unique_ptr<WaveDevice> out;
    ASSERT_EQ(platform::WaveBackend::Current().Open(Dir::Output, OutputNumber("Gone"), fmt, &c, out), platform::WAVE_OK);
    Buffers bufs(4, 4096);
    // Each returned buffer goes straight back, so the stream is still playing when its sink is
    // removed.
    c.onEvent = [&](const WaveEvent& e) { out->Queue(e.GetHeader()); };
    for (auto& h : bufs.headers) {
        out->Prepare(&h);
        out->Queue(&h);
    }
    // Eight events from four buffers mean that requeued ones have come back too, so the device is
    // in steady play.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return c.events.size() >= 8; }, 3000));
    server->Pactl("unload-module " + index);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return out->Failed(); }, 3000));
    // Cleared before pumping on, so buffers that come back now are not offered to the failed
    // device again.
    c.onEvent = nullptr;
    testsupport::PumpFor(50);
    EXPECT_EQ(out->Queue(&bufs.headers[0]), platform::WAVE_ERR_NODRIVER);
    EXPECT_EQ(out->Start(), platform::WAVE_ERR_NODRIVER);
    out->Close();
}

// A graph set to run long periods (8192 frames, 170 ms at 48 kHz) takes nothing from a stream
// until a whole period waits there: the last buffers of a sound, less than a period, must still
// be played and come back.
class WaveDeviceOnLongPeriods : public WaveDeviceTest {
protected:
    // Hides the base fixture's setup, so this suite gets its own server with one sink and a period
    // of 8192 frames. The teardown is inherited and deletes this server through the shared
    // pointer.
    static void SetUpTestSuite()
    {
        testsupport::EnsureWxApp();
        server = new testsupport::PrivateSoundServer({kSinks[0]}, 8192);
    }
};

TEST_F(WaveDeviceOnLongPeriods, TheLastBuffersLessThanAPeriodArePlayedAndComeBack)
{
    WAVEFORMATEX fmt = platform::MakePcmFormat(48000, 16, 2);
    const uint32_t bufBytes = 512 * fmt.nBlockAlign;
    // A period of silence, then a quarter of a period of noise.
    const int lead = 16, count = lead + 4;
    // Four buffers of 2048 bytes, 8192 bytes of noise. With the 16 silent buffers before it, the
    // sound is 10240 frames: one full period and 2048 frames that do not fill a second.
    const std::vector<uint8_t> noise = NoiseBytes((count - lead) * bufBytes, 3);
    Collector inC, outC;
    std::unique_ptr<WaveDevice> in, out;
    ASSERT_EQ(platform::WaveBackend::Current().Open(Dir::Input, InputNumber("Monitor of Out16"), fmt, &inC, in),
              platform::WAVE_OK);
    ASSERT_EQ(platform::WaveBackend::Current().Open(Dir::Output, OutputNumber("Out16"), fmt, &outC, out),
              platform::WAVE_OK);
    // The 16 input buffers together hold 8192 frames, one whole period of the monitor.
    Buffers inBufs(16, bufBytes), outBufs(count, bufBytes);
    std::vector<uint8_t> recorded;
    inC.onEvent = [&](const WaveEvent& e) {
        recorded.insert(recorded.end(), e.GetHeader()->data, e.GetHeader()->data + e.GetHeader()->bytesRecorded);
        in->Queue(e.GetHeader());
    };
    int back = 0;
    outC.onEvent = [&](const WaveEvent&) { ++back; };
    for (auto& h : inBufs.headers) {
        in->Prepare(&h);
        ASSERT_EQ(in->Queue(&h), platform::WAVE_OK);
    }
    ASSERT_EQ(in->Start(), platform::WAVE_OK);
    out->Pause();
    for (int k = 0; k < count; ++k) {
        WaveHeader& h = outBufs.headers[k];
        // The first 16 buffers keep the zeros they were made with; buffers 16 to 19 get
        // consecutive quarters of the noise.
        if (k >= lead)
            std::memcpy(h.data, noise.data() + (k - lead) * bufBytes, bufBytes);
        out->Prepare(&h);
        out->Queue(&h);
    }
    out->Restart();
    // The output callback counts without requeueing, so nothing follows the short remainder to
    // fill up its period. A device that waited for more sound would stop at fewer than 20.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return back == count; }, 10000)) << back << " of " << count << " came back";
    testsupport::PumpFor(600);   // the monitor gives the last period back
    out->Close();
    in->Close();
    // The search wants the noise as one unbroken run, so a gap or a missing tail fails even if all
    // the buffers came back.
    EXPECT_NE(std::search(recorded.begin(), recorded.end(), noise.begin(), noise.end()), recorded.end())
        << "the noise is not whole in the " << recorded.size() << " recorded bytes";
}

TEST(WaveDeviceWithoutServer, HasNoDevicesAndCannotOpen)
{
    testsupport::EnsureWxApp();
    const char* old = std::getenv("PULSE_SERVER");
    // Copied before setenv, which may invalidate the pointer from getenv.
    std::string saved = old ? old : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/pulse/native", 1);
    // Without a server the list is simply empty.
    EXPECT_TRUE(platform::WaveBackend::Current().DeviceNames(Dir::Output).empty());
    Collector c;
    std::unique_ptr<WaveDevice> dev;
    // The error names the missing driver and not a bad device number, although number 0 is not in
    // the empty list either.
    EXPECT_EQ(platform::WaveBackend::Current().Open(Dir::Input, 0, platform::MakePcmFormat(44100, 16, 2), &c, dev),
              platform::WAVE_ERR_NODRIVER);
    // An unset variable is unset again and not left as an empty string.
    if (old)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}

} // namespace
