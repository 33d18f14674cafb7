#include <climits>
// The engine with the scripted wave device: recording, monitoring, pause, the byte limit, a full
// disk, stale notifications, buffer sizing and playback.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <numeric>
#include <string>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "platform/profile/Profile.h"
#include "platform/wave/WaveResult.h"
#include "sound/CWaveWnd.h"
#include "sound/WaveHeaders.h"
#include "support/EventPump.h"
#include "support/MessageCapture.h"
#include "support/ScriptedWaveBackend.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct TestHost : EngineHost {
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    void SetSliderRange(int64_t, int64_t max, bool) override { sliderMax = max; }
    void SetSliderPos(int64_t pos) override { sliderPos = pos; }
    int FFTSpeed(int enough) const override
    {
        asked = enough;
        return speed;
    }
    int StopAll() override
    {
        ++stops;
        if (engine && engine->m_Recording)
            engine->StopRecord();
        return 1;
    }
    void InvalidateView() override { ++invalidations; }

    CWaveWnd* engine = nullptr;
    std::vector<std::string> status;
    int64_t sliderMax = -1, sliderPos = -1;
    int speed = 300;
    mutable int asked = 0;
    int stops = 0, invalidations = 0;
};

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes Pattern(size_t n, unsigned seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((i * 7 + seed * 13) & 0xFF);
    return b;
}

void Pump()
{
    testsupport::PumpFor(0);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::EnsureWxApp();
        platform::Profile::Instance().SetFile(dir.File("profile.ini"));
        engine = std::make_unique<CWaveWnd>();
        host.engine = engine.get();
        engine->SetHost(&host);
    }
    void TearDown() override
    {
        engine.reset();
        Pump();
    }

    // Opens the scripted input as the document does, 44100 Hz 16-bit stereo.
    void OpenInput(int rate = 44100, int bits = 16, int channels = 2)
    {
        WAVEFORMATEX out;
        ASSERT_EQ(engine->OpenInput(dir.File("rec.wav"), rate, bits, channels, CWaveWnd::PresetUser, out), 1);
        ASSERT_NE(backend.Input(), nullptr);
    }

    // The device fills its next queued buffer with a pattern; returns the bytes.
    Bytes Deliver(unsigned seed)
    {
        Bytes b = Pattern(engine->m_BufferBytes, seed);
        EXPECT_EQ(backend.Input()->Capture(b), b.size());
        Pump();
        return b;
    }

    Bytes RingBytes(int32_t from, int32_t n)
    {
        Bytes out(n);
        out.resize(engine->m_Ring.Read(from, out.data(), n));
        return out;
    }

    std::string MakeWave(const std::string& name, const Bytes& samples, const WAVEFORMATEX& f)
    {
        std::string path = dir.File(name);
        platform::File file;
        EXPECT_TRUE(file.Open(path, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate));
        EXPECT_TRUE(WriteRiffHeader(file, f, static_cast<uint32_t>(samples.size())));
        EXPECT_EQ(file.Write(samples.data(), samples.size()), platform::WriteStatus::Ok);
        return path;
    }

    testsupport::TempDir dir;
    testsupport::MessageCapture messages;
    testsupport::ScriptedWaveBackend backend{{"In A", "In B"}, {"Out A"}};
    TestHost host;
    std::unique_ptr<CWaveWnd> engine;
};

TEST_F(EngineTest, RecordingFileHoldsTheDeliveredBuffersUnderItsFinalHeader)
{
    OpenInput();
    ASSERT_EQ(engine->StartRecord(), 1);
    EXPECT_TRUE(backend.Input()->Started());
    EXPECT_EQ(engine->m_Recording, 1);
    Bytes all;
    for (unsigned i = 0; i < 25; ++i) {
        Bytes b = Deliver(i);
        all.insert(all.end(), b.begin(), b.end());
    }
    EXPECT_EQ(engine->m_RecordedBytes, static_cast<int64_t>(all.size()));
    EXPECT_EQ(engine->m_CapturedBytes, static_cast<int64_t>(all.size()));
    EXPECT_EQ(engine->m_RingWritePos, static_cast<int32_t>(all.size()));
    EXPECT_EQ(RingBytes(0, static_cast<int32_t>(all.size())), all);
    // The status line every tenth buffer, after the one at the start.
    EXPECT_EQ(host.status.size(), 3u);
    EXPECT_NE(host.status.back().find("録音時間 0h00m00s"), std::string::npos) << host.status.back();
    EXPECT_GT(host.sliderMax, 0);

    ASSERT_EQ(engine->StopRecord(), 1);
    EXPECT_EQ(engine->m_Recording, 0);
    EXPECT_EQ(backend.Input(), nullptr) << "the device is closed";
    EXPECT_FALSE(engine->m_Ring.IsAllocated());

    Bytes file = ReadFile(dir.File("rec.wav"));
    ASSERT_EQ(file.size(), 82 + all.size());
    EXPECT_EQ(Bytes(file.begin() + 82, file.end()), all);
    platform::File f;
    ASSERT_TRUE(f.Open(dir.File("expected"), platform::File::ModeWrite | platform::File::ModeCreate));
    WriteRiffHeader(f, platform::MakePcmFormat(44100, 16, 2), static_cast<uint32_t>(all.size()));
    f.Close();
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 82), ReadFile(dir.File("expected")));
    EXPECT_EQ(engine->m_DataLength, static_cast<int64_t>(all.size()));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(EngineTest, PausedRecordingKeepsTheRingFillingAndTheFileStill)
{
    OpenInput();
    ASSERT_EQ(engine->StartRecord(), 1);
    Deliver(1);
    Deliver(2);
    const int64_t recorded = engine->m_RecordedBytes;
    engine->Pause();
    for (unsigned i = 3; i < 8; ++i)
        Deliver(i);
    EXPECT_EQ(engine->m_RecordedBytes, recorded);
    EXPECT_EQ(engine->m_CapturedBytes, 7 * engine->m_BufferBytes);
    EXPECT_EQ(engine->m_RingWritePos, 7 * engine->m_BufferBytes);
    EXPECT_EQ(engine->m_Recording, 1) << "pause does not stop a recording";
    engine->StopRecord();
    EXPECT_EQ(ReadFile(dir.File("rec.wav")).size(), 82u + recorded);
}

TEST_F(EngineTest, MonitoringFillsTheRingAndWritesNoFile)
{
    OpenInput(11025, 8, 1);
    ASSERT_EQ(engine->StartMonitor(), 1);
    Bytes a = Deliver(1), b = Deliver(2);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(RingBytes(0, static_cast<int32_t>(a.size())), a);
    EXPECT_EQ(engine->m_RecordedBytes, 0);
    EXPECT_FALSE(CWaveWnd::FileExists(dir.File("rec.wav")));
    engine->StopMonitor();
    EXPECT_EQ(engine->m_Monitoring, 0);
    EXPECT_FALSE(engine->m_Ring.IsAllocated());
}

TEST_F(EngineTest, ByteLimitEndsTheRecordingThroughTheDocumentsStop)
{
    OpenInput();
    ASSERT_EQ(engine->StartRecord(), 1);
    const int64_t n = engine->m_BufferBytes;
    engine->m_RecordByteLimit = 3 * n + n / 2;
    Deliver(1);
    Deliver(2);
    Deliver(3);
    EXPECT_EQ(host.stops, 0);
    Deliver(4);
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(engine->m_WaveRunState, CWaveWnd::kFinished);
    EXPECT_EQ(engine->m_Recording, 0);
    EXPECT_EQ(ReadFile(dir.File("rec.wav")).size(), static_cast<size_t>(82 + 3 * n)) << "the last buffer is not stored";
}

// A write error ends the recording: every whole frame that reached the disk stays under a
// finished header, the user is told once why, and the document is told as the byte limit does.
TEST_F(EngineTest, WriteErrorsEndTheRecordingWithEveryWholeFrameKept)
{
    for (auto status : {platform::WriteStatus::DiskFull, platform::WriteStatus::Failed}) {
        SCOPED_TRACE(static_cast<int>(status));
        testsupport::MessageCapture told;
        host.stops = 0;
        OpenInput();
        int writes = 0;
        const size_t part = 1030;   // the disk fills part way through a frame of the third buffer
        engine->m_RecordWriter = [&](platform::File& file, const void* data, size_t n) {
            if (++writes <= 2)
                return file.Write(data, n);
            file.Write(data, part);
            return status;
        };
        ASSERT_EQ(engine->StartRecord(), 1);
        Bytes a = Deliver(1), b = Deliver(2), c = Deliver(3);
        EXPECT_EQ(engine->m_Recording, 0);
        EXPECT_EQ(engine->m_WaveRunState, CWaveWnd::kFinished);
        EXPECT_EQ(host.stops, 1) << "the document stops as at the byte limit";
        const size_t whole = part / 4 * 4;
        EXPECT_EQ(engine->m_RecordedBytes, static_cast<int64_t>(a.size() + b.size() + whole));
        EXPECT_EQ(backend.Input(), nullptr);
        Bytes file = ReadFile(dir.File("rec.wav"));
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.begin() + whole);
        ASSERT_EQ(file.size(), 82 + a.size());
        EXPECT_EQ(Bytes(file.begin() + 82, file.end()), a);
        EXPECT_EQ(engine->m_DataLength, static_cast<int64_t>(a.size())) << "the header was finished";
        ASSERT_EQ(told.messages.size(), 1u);
        EXPECT_NE(told.messages[0].text.find(status == platform::WriteStatus::DiskFull ? "ディスクの空き容量がなくなった"
                                                                                          : "書き込めませんでした"),
                  std::string::npos)
            << told.messages[0].text;
        engine->m_RecordWriter = [](platform::File& file, const void* data, size_t n) { return file.Write(data, n); };
    }
}

// Buffers given back by a reset reach the engine after the device was closed and its headers
// freed for the next start; they must be ignored without being touched (ASan watches).
TEST_F(EngineTest, StaleNotificationsAfterResetAreIgnored)
{
    OpenInput();
    ASSERT_EQ(engine->StartRecord(), 1);
    Deliver(1);
    const uint64_t oldDevice = backend.Input()->Id();
    platform::WaveHeader* oldHeader = engine->m_Headers[5];
    // Half a buffer in the device when it stops: its reset gives every buffer back at once.
    backend.Input()->Capture(Pattern(engine->m_BufferBytes / 2, 9));
    engine->StopRecord();
    const int64_t recorded = engine->m_RecordedBytes;

    OpenInput();
    ASSERT_EQ(engine->StartMonitor(), 1);   // frees the old headers and makes new ones
    testsupport::ScriptedWaveBackend::Notify(engine.get(), platform::WaveEvent::InputData, oldDevice, oldHeader);
    testsupport::ScriptedWaveBackend::Notify(engine.get(), platform::WaveEvent::OutputDone, oldDevice, oldHeader);
    Pump();
    EXPECT_EQ(engine->m_RingWritePos, 0);
    EXPECT_EQ(engine->m_RecordedBytes, recorded);
    EXPECT_EQ(engine->m_WaveRunState, CWaveWnd::kRunning);
    engine->StopMonitor();
}

// Buffers the device filled while the user-interface thread was busy, what the device held for
// want of buffers and a part-filled last one: the stop writes all of it before closing the file.
TEST_F(EngineTest, StopAfterABusyMomentKeepsEverythingCapturedBeforeIt)
{
    OpenInput();
    ASSERT_EQ(engine->StartRecord(), 1);
    Bytes all = Deliver(1);
    const int b = engine->m_BufferBytes, count = engine->m_BufferCount;
    Bytes busy = Pattern(static_cast<size_t>(b) * (count + 20) + b / 3, 8);   // more than the buffers hold
    ASSERT_EQ(backend.Input()->Capture(busy), busy.size());
    all.insert(all.end(), busy.begin(), busy.end());
    ASSERT_EQ(engine->StopRecord(), 1);
    Bytes file = ReadFile(dir.File("rec.wav"));
    ASSERT_EQ(file.size(), 82 + all.size());
    EXPECT_TRUE(Bytes(file.begin() + 82, file.end()) == all);
    EXPECT_TRUE(messages.messages.empty());
}

// A stall of the thread: the device holds seconds of sound beyond its buffers, so five seconds
// lose nothing; what a longer one loses the user is told once, in seconds, at the stop.
TEST_F(EngineTest, AStallLosesNothingOrTellsExactlyWhatWasLost)
{
    struct Case { int seconds; double lost; };
    for (Case c : {Case{5, 0.0}, Case{12, 12.0 - 8.0 - 524288.0 / 176400}}) {
        SCOPED_TRACE(c.seconds);
        testsupport::MessageCapture told;
        OpenInput();
        ASSERT_EQ(engine->StartRecord(), 1);
        const size_t bytes = 176400u * c.seconds;
        for (size_t done = 0; done < bytes; done += 17640)
            backend.Input()->Capture(Pattern(17640, static_cast<unsigned>(done / 17640)));
        Pump();
        ASSERT_EQ(engine->StopRecord(), 1);
        const int64_t recorded = static_cast<int64_t>(ReadFile(dir.File("rec.wav")).size()) - 82;
        EXPECT_EQ(recorded + static_cast<int64_t>(c.lost * 176400 + 0.5), static_cast<int64_t>(bytes));
        if (c.lost == 0) {
            EXPECT_TRUE(told.messages.empty());
        } else {
            ASSERT_EQ(told.messages.size(), 1u);
            char text[64];
            std::snprintf(text, sizeof text, "%.2f 秒", c.lost);
            EXPECT_NE(told.messages[0].text.find(text), std::string::npos) << told.messages[0].text;
        }
    }
}

// A server that stood still gives a hole in place of what it did not capture: the file keeps
// what fits of it as silence, and the message tells all of it as lost.
TEST_F(EngineTest, AHoleInWhatTheServerCapturedIsToldInFull)
{
    testsupport::MessageCapture told;
    OpenInput();
    ASSERT_EQ(engine->StartRecord(), 1);
    backend.Input()->Capture(Pattern(176400, 1));
    backend.Input()->Hole(176400u * 12);
    Pump();
    backend.Input()->Capture(Pattern(176400, 2));
    Pump();
    ASSERT_EQ(engine->StopRecord(), 1);
    const int64_t recorded = static_cast<int64_t>(ReadFile(dir.File("rec.wav")).size()) - 82;
    // The first second and the hole's silence fill the queued buffers and the device's hold;
    // the second after the hole follows.
    EXPECT_EQ(recorded, 524288 + 176400 * (8 + 1));
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_NE(told.messages[0].text.find("12.00 秒"), std::string::npos) << told.messages[0].text;
}

// Starting again while the device holds the buffers of what runs is refused: the buffers are
// not made anew under the device (AddressSanitizer watches), and the monitoring goes on.
TEST_F(EngineTest, AStartWhileRunningIsRefused)
{
    OpenInput();
    ASSERT_EQ(engine->StartMonitor(), 1);
    Deliver(1);
    EXPECT_EQ(engine->StartRecord(), 0);
    EXPECT_EQ(engine->StartMonitor(), 0);
    EXPECT_EQ(engine->m_Recording, 0);
    Deliver(2);
    Deliver(3);
    EXPECT_EQ(engine->m_CapturedBytes, 3 * engine->m_BufferBytes);
    engine->StopMonitor();
}

// The header follows the recording every few seconds, and the engine's end finishes the file,
// so that neither a crash nor closing the program leaves a file that reads as empty.
TEST_F(EngineTest, TheRecordingsHeaderKeepsUpAndTheEnginesEndFinishesIt)
{
    OpenInput();
    ASSERT_EQ(engine->StartRecord(), 1);
    const int b = engine->m_BufferBytes;
    int delivered = 0;
    while (delivered * b < 3 * 176400) {
        Deliver(static_cast<unsigned>(delivered));
        ++delivered;
    }
    auto declared = [&] {
        Bytes f = ReadFile(dir.File("rec.wav"));
        return f.size() >= 82 ? static_cast<uint32_t>(f[78] | f[79] << 8 | f[80] << 16 | f[81] << 24) : 0u;
    };
    const uint32_t early = declared();
    EXPECT_GE(early, 2u * 176400) << "brought up to date after two seconds";
    EXPECT_LE(early, static_cast<uint32_t>(delivered * b));
    engine.reset();
    EXPECT_EQ(declared(), static_cast<uint32_t>(delivered * b));
    EXPECT_EQ(ReadFile(dir.File("rec.wav")).size(), 82u + delivered * b);
}

// The recording file deleted while recording: the sound cannot be saved, and the user hears so.
TEST_F(EngineTest, ARecordingFileDeletedWhileRecordingIsTold)
{
    OpenInput();
    ASSERT_EQ(engine->StartRecord(), 1);
    Deliver(1);
    ASSERT_EQ(::unlink(dir.File("rec.wav").c_str()), 0);
    Deliver(2);
    EXPECT_EQ(engine->StopRecord(), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("削除されました"), std::string::npos);
}

// A recording file that cannot be made says why, and nothing starts: a symbolic link planted at
// the path is not followed (what it leads to stays as it was), and a full disk is told as such.
TEST_F(EngineTest, ARecordingFileThatCannotBeMadeSaysWhyAndNothingStarts)
{
    const std::string target = dir.File("precious.dat");
    std::ofstream(target) << "precious";
    ASSERT_EQ(::symlink(target.c_str(), dir.File("link.wav").c_str()), 0);
    struct Case {
        std::string path, told;
    };
    for (const Case& c : {Case{dir.File("link.wav"), "は開けませんでした"}, Case{"/dev/full", "空き容量がない"}}) {
        SCOPED_TRACE(c.path);
        testsupport::MessageCapture told;
        WAVEFORMATEX out;
        ASSERT_EQ(engine->OpenInput(c.path, 44100, 16, 2, CWaveWnd::PresetUser, out), 1);
        EXPECT_EQ(engine->StartRecord(), 0);
        EXPECT_EQ(engine->m_Recording, 0);
        EXPECT_EQ(backend.Input(), nullptr) << "the device is closed again";
        ASSERT_EQ(told.messages.size(), 1u);
        EXPECT_NE(told.messages[0].text.find(c.told), std::string::npos) << told.messages[0].text;
    }
    const Bytes kept = ReadFile(target);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "precious");
}

TEST_F(EngineTest, ARingThatCannotBeHadLeavesTheEngineStopped)
{
    for (bool record : {true, false}) {
        SCOPED_TRACE(record);
        testsupport::MessageCapture told;
        OpenInput();
        size_t old = platform::SetGlobalMemoryLimit(1000000);
        int started = record ? engine->StartRecord() : engine->StartMonitor();
        platform::SetGlobalMemoryLimit(old);
        EXPECT_EQ(started, 0);
        EXPECT_EQ(engine->m_Recording, 0);
        EXPECT_EQ(engine->m_Monitoring, 0);
        EXPECT_EQ(backend.Input(), nullptr) << "the device is closed again";
        ASSERT_EQ(told.messages.size(), 1u);
        EXPECT_EQ(told.messages[0].text, record ? "Record Start Error" : "Monitor Start Error");
    }
}

// A device that fails gives back every buffer at once. The user is told once, and the
// recording ends through the document with what the device had delivered, under a finished
// header; monitoring keeps its flags until the document's stop.
TEST_F(EngineTest, ADeviceErrorIsToldOnceAndEndsTheRecordingWithItsFileFinished)
{
    OpenInput();
    ASSERT_EQ(engine->StartRecord(), 1);
    Bytes all = Deliver(1);
    // Two buffers filled but not yet handled when the device goes, and half of one.
    Bytes more = Pattern(engine->m_BufferBytes * 5 / 2, 4);
    backend.Input()->Capture(more);
    all.insert(all.end(), more.begin(), more.end());
    backend.Input()->Fail();
    Pump();
    EXPECT_EQ(engine->m_WaveRunState, CWaveWnd::kDeviceError);
    EXPECT_EQ(engine->m_Recording, 0);
    EXPECT_EQ(host.stops, 1);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{platform::WaveErrorText(platform::WAVE_ERR_NODRIVER)});
    Bytes file = ReadFile(dir.File("rec.wav"));
    ASSERT_EQ(file.size(), 82 + all.size());
    EXPECT_EQ(Bytes(file.begin() + 82, file.end()), all);
    EXPECT_EQ(engine->m_DataLength, static_cast<int64_t>(all.size()));

    OpenInput();
    ASSERT_EQ(engine->StartMonitor(), 1);
    Deliver(5);
    backend.Input()->Fail();
    Pump();
    EXPECT_EQ(engine->m_WaveRunState, CWaveWnd::kDeviceError);
    EXPECT_EQ(engine->m_Monitoring, 1);
    EXPECT_EQ(messages.messages.size(), 2u);
    engine->StopMonitor();
}

TEST_F(EngineTest, OpeningTellsMissingAndWrongDevices)
{
    WAVEFORMATEX out;
    platform::Profile::Instance().WriteInt("SoundCard", "DevIdNo2", 3);
    EXPECT_EQ(engine->OpenInput(dir.File("r.wav"), 44100, 16, 2, CWaveWnd::PresetUser, out), 0);
    platform::Profile::Instance().WriteInt("SoundCard", "DevIdNo2", 1);
    backend.FailNextOpen(platform::WAVE_ERR_BADFORMAT);
    EXPECT_EQ(engine->OpenInput(dir.File("r.wav"), 44100, 16, 2, CWaveWnd::PresetUser, out), 0);
    ASSERT_EQ(messages.Texts(), (std::vector<std::string>{"サウンドカードの選択項目が正しくありません。",
                                                          platform::WaveErrorText(platform::WAVE_ERR_BADFORMAT)}));
    // The presets decide the format whatever the user-defined values say.
    ASSERT_EQ(engine->OpenInput(dir.File("r.wav"), 96000, 24, 2, CWaveWnd::PresetTelephone, out), 1);
    EXPECT_EQ(backend.LastNumber(), 1);
    EXPECT_EQ(out.nSamplesPerSec, 11025u);
    EXPECT_EQ(out.wBitsPerSample, 8);
    EXPECT_EQ(out.nChannels, 1);

    // A stored number below the default device is an unknown device, for either direction.
    const std::string played = dir.File("p.wav");
    platform::File f;
    ASSERT_TRUE(f.Open(played, platform::File::ModeWrite | platform::File::ModeCreate));
    ASSERT_TRUE(WriteRiffHeader(f, platform::MakePcmFormat(44100, 16, 2), 0));
    f.Close();
    for (int number : {-2, INT_MIN}) {
        SCOPED_TRACE(number);
        messages.messages.clear();
        platform::Profile::Instance().WriteInt("SoundCard", "DevIdNo2", number);
        EXPECT_EQ(engine->OpenInput(dir.File("r.wav"), 44100, 16, 2, CWaveWnd::PresetUser, out), 0);
        platform::Profile::Instance().WriteInt("SoundCard", "DevIdNo1", number);
        EXPECT_EQ(engine->OpenOutput(played, out), 0);
        const std::string unknown = platform::WaveErrorText(platform::WAVE_ERR_BADDEVICEID);
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{unknown, unknown}));
    }
    platform::Profile::Instance().WriteInt("SoundCard", "DevIdNo1", 0);

    testsupport::ScriptedWaveBackend none{{}, {}};
    EXPECT_EQ(engine->OpenInput(dir.File("r.wav"), 44100, 16, 2, CWaveWnd::PresetUser, out), 0);
    EXPECT_EQ(messages.Texts().back(), "サウンドカードが見つかりませんでした。");
}

struct SizeCase {
    int rate, bits, channels, speed, flag;
    int bufferBytes, windowBytes, captureCount, playCount, storedFlag;
};

TEST_F(EngineTest, SizeBuffersFollowsFormatSpeedAndBufferFlag)
{
    const SizeCase cases[] = {
        // A playback queues at least half a second: the buffers the capture time gives, or more.
        {44100, 16, 2, 300, 3, 2048, 16384, 256, 44, 3},
        {11025, 8, 1, 300, 0, 128, 128, 512, 44, 0},
        {192000, 24, 2, 3, 10, 49152, 196608, 10, 12, 4},
        {192000, 24, 2, 300, 10, 12288, 12288 * 1024, 42, 60, 10},
        {44100, 16, 2, 150, 10, 2048, 2048 * 512, 256, 44, 9},
        {44100, 16, 2, 4, 0, 8192, 8192, 64, 11, 2},
        {44100, 16, 2, 6, 0, 4096, 4096, 128, 22, 1},
        {48000, 16, 2, 300, 3, 2048, 16384, 256, 47, 3},
        {8000, 16, 1, 300, 3, 1024, 8192, 512, 8, 3},
        {44100, 16, 2, 300, 10, 2048, 2048 * 1024, 256, 44, 10},
        {96000, 24, 1, 300, 5, 3072, 3072 * 32, 170, 47, 5},
        {44100, 16, 2, 300, 99, 2048, 2048 * 1024, 256, 44, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.bits << " bit " << c.channels << " ch, speed "
                                        << c.speed << ", flag " << c.flag);
        host.speed = c.speed;
        engine->m_WaveFormat = platform::MakePcmFormat(c.rate, static_cast<uint16_t>(c.bits), static_cast<uint16_t>(c.channels));
        engine->m_BufferFlag = c.flag;
        engine->SizeBuffers(CWaveWnd::kCapture);
        EXPECT_EQ(engine->m_BufferBytes, c.bufferBytes);
        EXPECT_EQ(engine->m_WindowBytes, c.windowBytes);
        EXPECT_EQ(engine->m_BufferCount, c.captureCount);
        EXPECT_EQ(engine->m_BufferFlag, c.storedFlag);
        engine->m_BufferFlag = c.flag;
        engine->SizeBuffers(CWaveWnd::kPlayback);
        EXPECT_EQ(engine->m_BufferCount, c.playCount);
    }
}

// While the start-up speed test runs, the engine is given the count so far as soon as it reaches
// the number the engine asks for; from that number on, every count must size alike.
TEST_F(EngineTest, SizingAsksTheSpeedTestOnlyForTheCountThatStillChangesTheSizes)
{
    struct Sizes {
        int bufferBytes, windowBytes, count, flag;
        bool operator==(const Sizes&) const = default;
    };
    auto size = [&](int speed, int flag, int mode) {
        host.speed = speed;
        engine->m_BufferFlag = flag;
        engine->SizeBuffers(mode);
        return Sizes{engine->m_BufferBytes, engine->m_WindowBytes, engine->m_BufferCount.load(), engine->m_BufferFlag};
    };
    engine->m_WaveFormat = platform::MakePcmFormat(44100, 16, 2);
    const int expected[] = {10, 10, 10, 10, 10, 10, 14, 26, 51, 101, 201};
    for (int flag = 0; flag <= CWaveWnd::kMaxBufferFlag; ++flag)
        for (int mode : {CWaveWnd::kCapture, CWaveWnd::kPlayback}) {
            SCOPED_TRACE(testing::Message() << "flag " << flag << ", mode " << mode);
            const Sizes fastest = size(1000000, flag, mode);
            const int enough = host.asked;
            EXPECT_EQ(enough, expected[flag]);
            EXPECT_EQ(size(enough, flag, mode), fastest);
            EXPECT_EQ(size(enough + 37, flag, mode), fastest);
            EXPECT_FALSE(size(enough - 1, flag, mode) == fastest) << "a lower count would have mattered";
        }
}

TEST_F(EngineTest, StoredSettingsAreReadAndWrittenBack)
{
    auto& p = platform::Profile::Instance();
    p.WriteInt("Param", "Level3", 15);
    p.WriteInt("Param", "BufferFlag", 10);
    p.WriteString("Param", "TempFile", dir.File("sub/temp.dat"));
    auto e = std::make_unique<CWaveWnd>();
    EXPECT_DOUBLE_EQ(e->m_Level[3], 1.5);
    EXPECT_DOUBLE_EQ(e->m_Level[0], 1.0);
    EXPECT_TRUE(CWaveWnd::FileExists(dir.File("sub"))) << "the folder of the path is made";
    EXPECT_FALSE(CWaveWnd::FileExists(dir.File("sub/temp.dat")));
    e->m_Level[4] = 0.25;
    e->m_WaveFormat = platform::MakePcmFormat(44100, 16, 2);
    TestHost slow;
    slow.speed = 150;
    e->SetHost(&slow);
    e->SizeBuffers(CWaveWnd::kCapture);
    e.reset();
    EXPECT_EQ(p.GetInt("Param", "Level4", 0), 2);
    EXPECT_EQ(p.GetInt("Param", "Level3", 0), 15);
    EXPECT_EQ(p.GetInt("Param", "BufferFlag", 0), 9) << "written back as capped";

    // Every stored gain reads as one the filter can hold, and writes back as a stored value.
    struct Case {
        int stored;
        double gain;
        int written;
    } cases[] = {{-1, 0.0, 0}, {INT_MIN, 0.0, 0}, {INT_MAX, 2.0, 20}, {21, 2.0, 20}, {20, 2.0, 20}, {7, 0.7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        p.WriteInt("Param", "Level0", c.stored);
        e = std::make_unique<CWaveWnd>();
        EXPECT_DOUBLE_EQ(e->m_Level[0], c.gain);
        e.reset();
        EXPECT_EQ(p.GetInt("Param", "Level0", -5), c.written);
    }
}

class PlayTest : public EngineTest {
protected:
    // 16-bit stereo at 44100 Hz: buffers of 2048 bytes, 8 of them for playback.
    std::string Wave(size_t bytes)
    {
        samples = Pattern(bytes, 3);
        return MakeWave("play.wav", samples, platform::MakePcmFormat(44100, 16, 2));
    }
    Bytes samples;
};

TEST_F(PlayTest, AFileShorterThanABufferPlaysThenEndsWithState2)
{
    WAVEFORMATEX out;
    ASSERT_EQ(engine->OpenOutput(Wave(1000), out), 1);
    ASSERT_EQ(engine->StartPlay(0), 1);
    EXPECT_EQ(engine->m_Playing, 1);
    EXPECT_EQ(engine->m_PlayPressed, 1);
    EXPECT_NE(host.status.back().find("再生時間 0h00m00s"), std::string::npos) << host.status.back();
    const int b = engine->m_BufferBytes, k = engine->m_BufferCount;
    ASSERT_EQ(b, 2048);
    Bytes heard;
    while (backend.Output() && heard.size() < 100u * b) {
        Bytes chunk = backend.Output()->Play(b);
        ASSERT_EQ(chunk.size(), static_cast<size_t>(b)) << "the device starved";
        heard.insert(heard.end(), chunk.begin(), chunk.end());
        Pump();
    }
    EXPECT_EQ(engine->m_WaveRunState, CWaveWnd::kFinished);
    EXPECT_EQ(engine->m_Playing, 0);
    EXPECT_EQ(engine->m_PlayPressed, 0);
    EXPECT_EQ(engine->m_Position, 0);
    EXPECT_EQ(host.invalidations, 1);
    // The bytes and silence to the buffer's end; buffer count + 1 silent buffers were queued
    // behind it, so the end came only after the data had been heard, with two of them.
    ASSERT_EQ(heard.size(), static_cast<size_t>(3 * b));
    EXPECT_GE(k, 2);
    EXPECT_EQ(Bytes(heard.begin(), heard.begin() + 1000), samples);
    EXPECT_EQ(std::count(heard.begin() + 1000, heard.end(), 0), static_cast<long>(heard.size() - 1000));
}

TEST_F(PlayTest, PlaysTheDataInOrderFromThePosition)
{
    WAVEFORMATEX out;
    ASSERT_EQ(engine->OpenOutput(Wave(100000), out), 1);
    engine->SetPosition(40001);
    EXPECT_EQ(engine->m_Position, 40000);
    ASSERT_EQ(engine->StartPlay(0), 1);
    Bytes heard;
    while (backend.Output()) {
        Bytes chunk = backend.Output()->Play(1500);   // not a whole buffer at a time
        heard.insert(heard.end(), chunk.begin(), chunk.end());
        Pump();
    }
    ASSERT_GE(heard.size(), 60000u);
    EXPECT_EQ(Bytes(heard.begin(), heard.begin() + 60000), Bytes(samples.begin() + 40000, samples.end()));
    EXPECT_EQ(engine->m_WaveRunState, CWaveWnd::kFinished);
}

TEST_F(PlayTest, LoopOfARangeShorterThanABufferPlaysOneWholeBufferEachPass)
{
    WAVEFORMATEX out;
    ASSERT_EQ(engine->OpenOutput(Wave(100000), out), 1);
    engine->SetPosition(20000);
    engine->m_ShownRange = 600;
    ASSERT_EQ(engine->StartPlay(1), 1);
    EXPECT_EQ(engine->m_Looping, 1);
    EXPECT_EQ(engine->m_Playing, 0);
    const int b = engine->m_BufferBytes;
    const Bytes pass(samples.begin() + 20000, samples.begin() + 20000 + b);
    for (int i = 0; i < 3 * engine->m_BufferCount; ++i) {
        ASSERT_EQ(backend.Output()->Play(b), pass) << "pass " << i;
        Pump();
    }
    EXPECT_EQ(engine->m_Position, 20000) << "loop play never moves the position";
    // Pause does not stop a loop.
    engine->Pause();
    EXPECT_EQ(backend.Output()->Play(b), pass);
    engine->StopPlay(true);
    EXPECT_EQ(engine->m_Looping, 0);
    EXPECT_EQ(backend.Output(), nullptr);
}

TEST_F(PlayTest, EveryLoopPassPlaysTheRangeRoundedUpToWholeBuffers)
{
    // Each frame holds its own number (channel 1 the low half, channel 2 the high half), so what
    // is heard tells where in the file it came from.
    constexpr int64_t kFrames = 100000;
    Bytes counter(kFrames * 4);
    for (int64_t i = 0; i < kFrames; ++i)
        for (int k = 0; k < 4; ++k)
            counter[i * 4 + k] = static_cast<uint8_t>(i >> (8 * k));
    const std::string path = MakeWave("frames.wav", counter, platform::MakePcmFormat(44100, 16, 2));
    struct Case {
        int64_t position;
        int range;
        int offset;   // where the picture starts after the position (a zoomed waveform)
    };
    // Buffers of 2048 bytes: a range of whole buffers from the data's start and from inside it,
    // one that ends inside a buffer, and the newest part of a window.
    const Case cases[] = {{0, 8 * 2048, 0}, {81920, 8 * 2048, 0}, {40000, 7 * 2048 + 1000, 0},
                          {40000, 20 * 2048, 0}, {40000, 3 * 2048, 12000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", range " << c.range << ", offset " << c.offset);
        // Looped twice: the second loop starts where the first one left its pass.
        for (int loop = 0; loop < 2; ++loop) {
            SCOPED_TRACE(loop);
            WAVEFORMATEX out;
            ASSERT_EQ(engine->OpenOutput(path, out), 1);
            engine->SetPosition(c.position);
            engine->m_ShownRange = c.range;
            engine->m_ShownOffset = c.offset;
            ASSERT_EQ(engine->StartPlay(1), 1);
            const int b = engine->m_BufferBytes;
            ASSERT_EQ(b, 2048);
            const int64_t pass = (c.range + b - 1) / b * b / 4;
            std::vector<int64_t> heard;
            while (static_cast<int64_t>(heard.size()) < 4 * pass) {
                const Bytes chunk = backend.Output()->Play(b);
                ASSERT_EQ(chunk.size(), static_cast<size_t>(b));
                for (size_t i = 0; i + 3 < chunk.size(); i += 4)
                    heard.push_back(chunk[i] | chunk[i + 1] << 8 | chunk[i + 2] << 16 | int64_t(chunk[i + 3]) << 24);
                Pump();
            }
            const int64_t first = (c.position + c.offset) / 4;
            for (size_t j = 0; j < heard.size(); ++j)
                ASSERT_EQ(heard[j], first + static_cast<int64_t>(j) % pass) << "frame " << j << " of the loop";
            engine->StopPlay(true);
            EXPECT_EQ(engine->m_Position, c.position) << "loop play never moves the position";
        }
    }
}

TEST_F(PlayTest, PauseClosesTheDeviceAndKeepsThePosition)
{
    WAVEFORMATEX out;
    ASSERT_EQ(engine->OpenOutput(Wave(100000), out), 1);
    ASSERT_EQ(engine->StartPlay(0), 1);
    backend.Output()->Play(4 * 2048);
    Pump();
    const int64_t position = engine->m_Position;
    engine->Pause();
    EXPECT_EQ(backend.Output(), nullptr);
    EXPECT_EQ(engine->m_PlayPressed, 1);
    EXPECT_EQ(engine->m_Playing, 0);
    EXPECT_EQ(engine->m_Position, position);
    EXPECT_EQ(engine->IsPaused(), 1);
}

TEST_F(PlayTest, AnOutputThatFailsEndsPlaybackWithTheDeviceErrorState)
{
    WAVEFORMATEX out;
    ASSERT_EQ(engine->OpenOutput(Wave(100000), out), 1);
    ASSERT_EQ(engine->StartPlay(0), 1);
    backend.Output()->Play(2048);
    Pump();
    backend.Output()->Fail();
    Pump();
    EXPECT_EQ(engine->m_WaveRunState, CWaveWnd::kDeviceError);
    EXPECT_EQ(engine->m_Playing, 0);
    EXPECT_EQ(backend.Output(), nullptr);
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(PlayTest, AnOutputThatDidNotOpenFailsAtTheFirstBuffer)
{
    WAVEFORMATEX out;
    backend.FailNextOpen(platform::WAVE_ERR_BADDEVICEID);
    EXPECT_EQ(engine->OpenOutput(Wave(10000), out), 0);
    EXPECT_EQ(engine->StartPlay(0), 0);
    EXPECT_EQ(engine->m_WaveRunState, CWaveWnd::kDeviceError);
    EXPECT_EQ(engine->m_Playing, 0);
    EXPECT_EQ(messages.Texts().back(), platform::WaveErrorText(platform::WAVE_ERR_INVALHANDLE));
}

} // namespace
