// The engine on a private sound server: what it plays into a null sink, it records from the
// sink's monitor; monitoring keeps the device's pace; a sink that goes away mid-play ends the
// playback with the device-error state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile/Profile.h"
#include "platform/wave/WaveBackend.h"
#include "sound/CWaveWnd.h"
#include "sound/WaveHeaders.h"
#include "support/CoreWaits.h"
#include "support/EventPump.h"
#include "support/MessageCapture.h"
#include "support/PrivateSoundServer.h"
#include "support/RoundTrip.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Dir = platform::WaveDevice::Direction;

// A file that cannot be opened gives an empty vector, not an error, so the tests check the size
// before they cut the header off.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Looks a device up by its exact name and returns its index in that direction's list, which the
// tests store in the profile as the device to open. The first match wins.
int Number(Dir dir, const std::string& name)
{
    auto names = platform::WaveBackend::Current().DeviceNames(dir);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    // No index can equal this, so a missing device cannot be taken for the first one in the list.
    return -2;
}

// Where the noise begins in the recording, or npos; then it must follow sample for sample.
size_t FindNoise(const Bytes& rec, const uint8_t* noise, size_t body, const WAVEFORMATEX& f)
{
    // Steps by whole frames and compares only the first 64 of them (256 bytes at 16-bit stereo,
    // 384 at 24-bit); CompareRoundTrip judges the rest. The bound demands room for the whole body,
    // so a recording that breaks off before the noise ends gives npos even if its start is there.
    // Adding to i, rather than subtracting body from the size, keeps the unsigned arithmetic from
    // wrapping when the recording is shorter than the noise.
    for (size_t i = 0; i + body <= rec.size(); i += f.nBlockAlign)
        if (std::memcmp(rec.data() + i, noise, 64 * f.nBlockAlign) == 0)
            return i;
    return std::string::npos;
}

// Seconds of silence and then noise, as a sink's monitor should give them back.
Bytes LeadAndNoise(const WAVEFORMATEX& f, double leadSeconds, double noiseSeconds, unsigned seed)
{
    // Dividing and multiplying by the block size rounds down to whole frames. At 48000 Hz, 24-bit
    // stereo, a quarter second is 72000 bytes, or 12000 frames of 6. The tests work out the lead
    // again as nAvgBytesPerSec / 4, which agrees only because that is a whole number of frames in
    // their formats.
    const size_t lead = static_cast<size_t>(f.nAvgBytesPerSec * leadSeconds) / f.nBlockAlign * f.nBlockAlign;
    const size_t body = static_cast<size_t>(f.nAvgBytesPerSec * noiseSeconds) / f.nBlockAlign * f.nBlockAlign;
    Bytes samples(lead + body, 0);
    // The same seed gives the same noise on each run. Random bytes make a shifted, repeated or
    // dropped stretch show up as a mismatch, which a regular tone could hide.
    std::mt19937 gen(seed);
    for (size_t i = lead; i < samples.size(); ++i)
        samples[i] = static_cast<uint8_t>(gen());
    return samples;
}

// The stall test gives this host to both engines before opening them, and then requires twelve
// playback buffers.
struct SlowHost : EngineHost {
    int FFTSpeed(int) const override { return 4; }
};

// The server is shared by the whole suite, while the directory and the captured messages are new
// for each test, because gtest builds a fixture object per test.
class EngineSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::EnsureWxApp();
        // Each sink has the sample format of the sound played into it, since the byte-for-byte
        // comparison would not survive a conversion. The descriptions are the names that Number
        // looks up, with "Monitor of " in front for the recording side.
        server = new testsupport::PrivateSoundServer(
            {"module-null-sink sink_name=s16 format=s16le rate=48000 channels=2 sink_properties=device.description=S16",
             "module-null-sink sink_name=s24 format=s24le rate=48000 channels=2 sink_properties=device.description=S24"});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here keeps gtest from running the test body, so no test starts without a
        // server. The profile lies in the test's own directory, so device numbers do not carry
        // over to the next test.
        ASSERT_TRUE(server->Ready());
        platform::Profile::Instance().SetFile(dir.File("profile.ini"));
    }

    std::string MakeWave(const std::string& name, const Bytes& samples, const WAVEFORMATEX& f)
    {
        std::string path = dir.File(name);
        platform::File file;
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void. After a failure the path is still returned and the test goes on, marked as failed.
        EXPECT_TRUE(file.Open(path, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate));
        EXPECT_TRUE(WriteRiffHeader(file, f, static_cast<uint32_t>(samples.size())));
        EXPECT_EQ(file.Write(samples.data(), samples.size()), platform::WriteStatus::Ok);
        return path;
    }

    static testsupport::PrivateSoundServer* server;
    testsupport::TempDir dir;
    testsupport::MessageCapture messages;
};
testsupport::PrivateSoundServer* EngineSoundTest::server = nullptr;

TEST_F(EngineSoundTest, RecordsFromTheMonitorWhatItPlaysIntoTheSink)
{
    for (int bits : {16, 24}) {
        SCOPED_TRACE(bits);
        const std::string sink = bits == 16 ? "S16" : "S24";
        const WAVEFORMATEX f = platform::MakePcmFormat(48000, static_cast<uint16_t>(bits), 2);
        // A quarter second of silence (a waking sink renders its first moments before its monitor
        // listens), then a second of noise.
        const size_t lead = f.nAvgBytesPerSec / 4, body = f.nAvgBytesPerSec;
        // The bit depth is also the seed, so the two passes carry different noise and the second
        // cannot match what the first left in rec.wav.
        const Bytes samples = LeadAndNoise(f, 0.25, 1.0, bits);
        const std::string played = MakeWave("play.wav", samples, f);

        auto& p = platform::Profile::Instance();
        // The open calls below name no device, so both numbers have to be in the profile before
        // them.
        p.WriteInt("SoundCard", "DevIdNo1", Number(Dir::Output, sink));
        p.WriteInt("SoundCard", "DevIdNo2", Number(Dir::Input, "Monitor of " + sink));
        // Both are taken before any stream opens and compared after the recording stops, so they
        // span the whole run.
        const auto serverWaits = testsupport::CoreWaits::OfProcesses(server->Processes());
        const auto ourWaits = testsupport::OurSoundThreads();
        CWaveWnd recorder, player;
        WAVEFORMATEX out;
        // The recorder runs before the player opens, so the start of the sound cannot be missed.
        ASSERT_EQ(recorder.OpenInput(dir.File("rec.wav"), 48000, bits, 2, CWaveWnd::PresetUser, out), 1);
        ASSERT_EQ(recorder.StartRecord(), 1);
        ASSERT_EQ(player.OpenOutput(played, out), 1);
        ASSERT_EQ(player.StartPlay(0), 1);
        using Clock = std::chrono::steady_clock;
        auto lastChange = Clock::now(), lastCall = Clock::now();
        int64_t lastCount = 0;
        double longestWait = 0, longestCall = 0;
        int64_t longestAt = 0;
        uint64_t underflows = 0;
        EXPECT_TRUE(testsupport::PumpUntil([&] {
            // Sampled on each poll while the device exists, and no longer once playback has
            // finished, so a stream that runs empty at its natural end is not counted.
            if (player.m_WaveOut && player.m_WaveRunState != CWaveWnd::kFinished)
                underflows = player.m_WaveOut->Underflows();
            const auto now = Clock::now();
            // The time between two polls, which shows whether this thread was held up. Like the
            // longest wait for a buffer, it serves only the failure text below.
            longestCall = std::max(longestCall, std::chrono::duration<double, std::milli>(now - lastCall).count());
            lastCall = now;
            if (player.m_BufferCounter != lastCount) {
                const double w = std::chrono::duration<double, std::milli>(now - lastChange).count();
                // Has to come before longestWait is raised, or the comparison could never be true
                // and the buffer number would stay 0.
                if (w > longestWait)
                    longestAt = player.m_BufferCounter;
                longestWait = std::max(longestWait, w);
                lastCount = player.m_BufferCounter;
                lastChange = now;
            }
            return player.m_WaveRunState == CWaveWnd::kFinished; }, 15000))
            << "playback ends by itself";
        EXPECT_EQ(player.m_Playing, 0);
        EXPECT_EQ(player.m_Position, 0);
        // The last of the sound may still be on its way through the monitor when the player
        // finishes, so the recorder gets a little longer.
        testsupport::PumpFor(300);
        // Read before StopRecord, which leaves m_WaveIn null.
        const uint64_t lost = recorder.m_WaveIn ? recorder.m_WaveIn->LostBytes() : 0;
        recorder.StopRecord();
        const std::string told = messages.messages.empty() ? "" : messages.messages[0].text;
        messages.messages.clear();

        const Bytes file = ReadFile(dir.File("rec.wav"));
        // The samples follow the first 82 bytes of the recorded file. Without this check the
        // iterator below could pass the end.
        ASSERT_GT(file.size(), 82u);
        const Bytes rec(file.begin() + 82, file.end());
        EXPECT_EQ(rec.size(), static_cast<size_t>(recorder.m_DataLength));
        const uint8_t* noise = samples.data() + lead;
        const size_t at = FindNoise(rec, noise, body, f);
        // A starved server's sink renders late or leaps over the time it stood: the program then
        // rightly tells the sound its source did not capture, and the monitor's sound is no
        // measure of it.
        const std::string starved = testsupport::StarvedServer(serverWaits, ourWaits, testsupport::kServerPeriodMs);
        // Without starvation a missing noise is a real failure. A skip returns from the whole
        // test, so one in the 16-bit pass leaves the 24-bit pass unrun.
        if (at == std::string::npos && !starved.empty())
            GTEST_SKIP() << starved << "; told: " << told;
        ASSERT_NE(at, std::string::npos) << "the noise is not in the " << rec.size() << " recorded bytes";
        const testsupport::RoundTrip trip =
            testsupport::CompareRoundTrip(rec.data(), rec.size(), at, noise, body,
                                          testsupport::GraphPeriodBytes(server->Kind(), f.nBlockAlign));
        // Starvation alone does not skip the test: something must also have gone wrong, so a good
        // recording from a busy machine still counts.
        if ((!told.empty() || !testsupport::OnlyGraphGaps(trip, body, underflows, 0, lost)) && !starved.empty())
            GTEST_SKIP() << starved << "; told: " << told << "; lost " << lost << ", underflows " << underflows;
        EXPECT_TRUE(told.empty()) << told;
        // trip.same is the number of bytes that match from the start of the noise, so equality
        // means all of it came back. At 288000 bytes a second, 144000 matching bytes are reported
        // as 500 ms.
        EXPECT_EQ(trip.same, body) << "departs after " << 1000.0 * trip.same / f.nAvgBytesPerSec << " ms, then "
                                   << trip.zeros << " zero bytes; longest wait for a played buffer " << longestWait
                                   << " ms (at buffer " << longestAt << " of " << player.m_BufferCounter
                                   << "), longest pump step " << longestCall << " ms; buffers " << player.m_BufferCount
                                   << " of " << player.m_BufferBytes << "; underflows " << underflows << ", lost "
                                   << lost << "; " << testsupport::WaitsText(serverWaits, ourWaits);
        testsupport::ExpectOnlyGraphGaps(trip, underflows, 0, lost);
    }
}

// The device holds every queued buffer: the UI thread may stop for nearly the time of them all
// (here twelve buffers of 2048 frames, as a slow machine gets them: the half second a playback
// queues at least) and the sink still plays on. The stall leaves two buffers' time: the sink takes
// a server period (25 ms) at once, which leaves of one buffer (42.7 ms) less than 18 ms for the UI
// thread to wake and queue again, shorter than a thread may wait for a core on a busy machine.
TEST_F(EngineSoundTest, AStallOfAllButTwoBuffersDuringPlaybackLeavesNoGap)
{
    const WAVEFORMATEX f = platform::MakePcmFormat(48000, 16, 2);
    // With 8192-byte buffers the silence fills 5.9 buffers and the whole sound 76.2. Stalls at
    // buffers 12, 30 and 48, each ten buffers long, therefore fall inside the noise, the last
    // ending near 58.
    const Bytes samples = LeadAndNoise(f, 0.25, 3.0, 7);
    const size_t lead = f.nAvgBytesPerSec / 4, body = samples.size() - lead;
    const std::string played = MakeWave("stall.wav", samples, f);
    auto& p = platform::Profile::Instance();
    p.WriteInt("SoundCard", "DevIdNo1", Number(Dir::Output, "S16"));
    p.WriteInt("SoundCard", "DevIdNo2", Number(Dir::Input, "Monitor of S16"));
    const auto serverWaits = testsupport::CoreWaits::OfProcesses(server->Processes());
    const auto ourWaits = testsupport::OurSoundThreads();
    // Declared before the engines so that it is destroyed after them.
    SlowHost slow;
    CWaveWnd recorder, player;
    recorder.SetHost(&slow);
    player.SetHost(&slow);
    WAVEFORMATEX out;
    ASSERT_EQ(recorder.OpenInput(dir.File("rec.wav"), 48000, 16, 2, CWaveWnd::PresetUser, out), 1);
    ASSERT_EQ(recorder.StartRecord(), 1);
    ASSERT_EQ(player.OpenOutput(played, out), 1);
    ASSERT_EQ(player.StartPlay(0), 1);
    const int count = player.m_BufferCount;
    const double bufferMs = 1000.0 * player.m_BufferBytes / f.nAvgBytesPerSec;
    // The stall positions are worked out for twelve buffers, so any other count ends the test
    // here.
    ASSERT_EQ(count, 12);
    // Three stalls inside the noise, each right after the engine caught up with the device.
    for (int64_t at : {12, 30, 48}) {
        // The stalls start 18 buffers apart and each lasts ten, so the backlog of one is worked
        // off before the next begins.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return player.m_BufferCounter >= at; }, 10000));
        // Sleeping handles no events, so nothing is queued again meanwhile: (12 - 2) * 42.7 ms is
        // about 427 ms.
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>((count - 2) * bufferMs * 1000)));
    }
    // Whether the server found our playback stream empty before its end.
    uint64_t underflows = 0;
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] {
            if (player.m_WaveOut && player.m_WaveRunState != CWaveWnd::kFinished)
                underflows = player.m_WaveOut->Underflows();
            return player.m_WaveRunState == CWaveWnd::kFinished;
        },
        15000));
    testsupport::PumpFor(300);
    const uint64_t lost = recorder.m_WaveIn ? recorder.m_WaveIn->LostBytes() : 0;
    recorder.StopRecord();
    const std::string told = messages.messages.empty() ? "" : messages.messages[0].text;
    messages.messages.clear();
    const Bytes file = ReadFile(dir.File("rec.wav"));
    ASSERT_GT(file.size(), 82u);
    const Bytes rec(file.begin() + 82, file.end());
    const size_t at = FindNoise(rec, samples.data() + lead, body, f);
    const std::string starved = testsupport::StarvedServer(serverWaits, ourWaits, testsupport::kServerPeriodMs);
    if (at == std::string::npos && !starved.empty())
        GTEST_SKIP() << starved << "; told: " << told;
    ASSERT_NE(at, std::string::npos) << "the noise is not in the " << rec.size() << " recorded bytes";
    const testsupport::RoundTrip trip =
        testsupport::CompareRoundTrip(rec.data(), rec.size(), at, samples.data() + lead, body,
                                      testsupport::GraphPeriodBytes(server->Kind(), f.nBlockAlign));
    if ((!told.empty() || !testsupport::OnlyGraphGaps(trip, body, underflows, 0, lost)) && !starved.empty())
        GTEST_SKIP() << starved << "; told: " << told << "; lost " << lost << ", underflows " << underflows;
    EXPECT_TRUE(told.empty()) << told;
    EXPECT_EQ(trip.same, body) << "the recording departs from the noise after " << 1000.0 * trip.same / f.nAvgBytesPerSec
                               << " ms, then " << trip.zeros << " zero bytes; underflows " << underflows << ", lost "
                               << lost << "; " << testsupport::WaitsText(serverWaits, ourWaits);
    testsupport::ExpectOnlyGraphGaps(trip, underflows, 0, lost);
    EXPECT_EQ(recorder.m_WaveIn, nullptr);
}

TEST_F(EngineSoundTest, MonitoringDeliversBuffersAtTheDeviceRate)
{
    platform::Profile::Instance().WriteInt("SoundCard", "DevIdNo2", Number(Dir::Input, "Monitor of S16"));
    CWaveWnd engine;
    WAVEFORMATEX out;
    // Asks for 44100 Hz from the monitor of a 48000 Hz sink, so the rate measured below has to be
    // the requested one, not the sink's own.
    ASSERT_EQ(engine.OpenInput(dir.File("unused.wav"), 44100, 16, 2, CWaveWnd::PresetCd, out), 1);
    ASSERT_EQ(engine.StartMonitor(), 1);
    // Waiting for the first bytes keeps the time the device takes to start out of the measurement.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return engine.m_CapturedBytes > 0; }, 5000));
    // Measured past the start, over three seconds (a busy machine may hold a buffer back a while).
    testsupport::PumpFor(500);
    const int64_t from = engine.m_CapturedBytes;
    auto t0 = std::chrono::steady_clock::now();
    testsupport::PumpFor(3000);
    const int64_t bytes = engine.m_CapturedBytes - from;
    // Divides by the time that really passed, since pumping may overrun the three seconds asked
    // for.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    engine.StopMonitor();
    const double rate = bytes / seconds;
    // 44100 frames of 4 bytes make 176400 bytes a second; the margin accepts about 149940 to
    // 202860. Bytes arrive a buffer at a time, so the count can be off by part of a buffer at
    // either end.
    EXPECT_NEAR(rate, 176400.0, 176400.0 * 0.15) << bytes << " bytes in " << seconds << " s";
    EXPECT_EQ(bytes % engine.m_BufferBytes, 0) << "whole buffers";
    // The write position counts from the same start as the captured bytes and has not been folded
    // back within this short run.
    EXPECT_EQ(engine.m_RingWritePos, engine.m_CapturedBytes.load());
}

TEST_F(EngineSoundTest, ASinkThatGoesAwayMidPlayGivesTheDeviceErrorState)
{
    // This test loads a sink of its own, so unloading it leaves the shared ones alone. pactl
    // prints the new module's index, which the unload below needs.
    std::string module = server->Pactl("load-module module-null-sink sink_name=gone sink_properties=device.description=Gone");
    ASSERT_FALSE(module.empty());
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, 16, 2);
    // Ten seconds of sound, far more than plays before the sink is removed, so playback cannot
    // reach its natural end first. Nothing records it, so a constant byte will do.
    const std::string path = MakeWave("long.wav", Bytes(f.nAvgBytesPerSec * 10, 0x11), f);
    platform::Profile::Instance().WriteInt("SoundCard", "DevIdNo1", Number(Dir::Output, "Gone"));
    CWaveWnd engine;
    WAVEFORMATEX out;
    ASSERT_EQ(engine.OpenOutput(path, out), 1);
    ASSERT_EQ(engine.StartPlay(0), 1);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return engine.m_Position > 20 * engine.m_BufferBytes; }, 8000));
    server->Pactl("unload-module " + module);
    // Waits for any state other than running, so a wrong end state shows up in the next check and
    // not as a timeout.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return engine.m_WaveRunState != CWaveWnd::kRunning; }, 5000));
    EXPECT_EQ(engine.m_WaveRunState, CWaveWnd::kDeviceError);
    EXPECT_EQ(engine.m_Playing, 0);
    // The engine lets go of the device by itself; the test has called no stop.
    EXPECT_EQ(engine.m_WaveOut, nullptr);
    // The user is told exactly once. Being fatal, the check also guards the index below.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, platform::WaveErrorText(platform::WAVE_ERR_NODRIVER));
    // Lets events still queued reach the engine while it exists.
    testsupport::PumpFor(100);
}

} // namespace
