// The display-refresh loop over a fake capture ring and a play file: which window each tick
// hands to the view, the silence it fills in, the block key, and the thread's start and stop.
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/File.h"
#include "app/CPexamonApp.h"
#include "sound/CVMemFile.h"
#include "sound/WaveHeaders.h"
#include "support/LiveScene.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes that tell where they came from: byte i of the pattern with this seed.
Bytes Pattern(size_t n, unsigned seed)
{
    Bytes b(n);
    // The multiplier alone would repeat every 256 bytes; the i / 251 term breaks that, so a window
    // read 256 bytes off does not match. With seed 5, byte 0 is 65 and byte 256 is 66.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((i * 7 + seed * 13 + i / 251) & 0xFF);
    return b;
}

// Negative, so it equals no byte position and the first tick of a case is not mistaken for a
// repeat of a shown block.
constexpr int64_t kNoBlock = -424242;

} // namespace

// Tick runs one update on the calling thread, so the window tests need no draw thread and no
// waiting. The thread tests further down swap DrawTick for functions of their own.
class RefreshLoop : public ::testing::Test {
protected:
    void SetUp() override { CPexamonApp::m_nShownBlock = kNoBlock; }
    // Also called by tests between their cases and then once more by the framework, so it must
    // cope with a ring that is already freed.
    void TearDown() override
    {
        if (scene.Engine().m_Ring.IsAllocated())
            scene.Engine().m_Ring.Free();
        CPexamonApp::m_nShownBlock = kNoBlock;
    }

    // Starts a fake capture: the format and window of the engine, and an empty ring.
    void Capture(int bits, int channels, int windowBytes)
    {
        CWaveWnd& w = scene.Engine();
        w.m_WaveFormat = platform::MakePcmFormat(44100, static_cast<uint16_t>(bits), static_cast<uint16_t>(channels));
        w.m_WindowBytes = windowBytes;
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ(w.m_Ring.Allocate(), 1);
        // Position and wrap flag start over together: with the flag left at 1, bytes of an earlier
        // lap would count as captured.
        w.m_RingWritePos = 0;
        w.m_Wrapped = 0;
        w.m_Monitoring = 1;
    }
    void Store(const Bytes& b)
    {
        CWaveWnd& w = scene.Engine();
        StoreInRing(w.m_Ring, w.m_RingWritePos, w.m_Wrapped, b.data(), static_cast<int32_t>(b.size()));
        // Capture does not reset this total, so it keeps growing over the cases of one test. The
        // block position is therefore compared with the counter and not with the size of a single
        // case.
        w.m_CapturedBytes += static_cast<int64_t>(b.size());
    }
    // One tick; returns whether it drew a block.
    bool Tick()
    {
        // UpdateDisplay returns 1 whether or not it drew, so only the change in the block count
        // tells the two apart.
        const int before = scene.Graph().BlockCount;
        EXPECT_EQ(CPexamonApp::UpdateDisplay(), 1);
        return scene.Graph().BlockCount != before;
    }
    Bytes Shown(int n) const
    {
        const uint8_t* d = scene.doc->m_Wave.m_DisplayBuffer.get();
        return Bytes(d, d + n);
    }

    testsupport::LiveScene scene;
};

// Silence is the middle of the sample range: 128 for unsigned 8-bit samples, 0 for the signed
// 16-bit and 24-bit ones.
TEST_F(RefreshLoop, AShortCaptureIsPrecededBySilenceOfItsFormat)
{
    const struct {
        int bits, channels;
        uint8_t silence;
    } cases[] = {{8, 1, 128}, {8, 2, 128}, {16, 2, 0}, {24, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        Capture(c.bits, c.channels, 4200);
        // The 0x55 fill matches neither silence value, so a byte the tick failed to write shows up
        // in the comparison.
        std::memset(scene.Engine().m_DisplayBuffer.get(), 0x55, 4200);
        const Bytes captured = Pattern(1200, c.bits);
        Store(captured);
        ASSERT_TRUE(Tick());
        // The window holds 4200 bytes and 1200 were captured, so 3000 bytes of silence come first
        // and the newest sample stays at the end.
        Bytes expected(3000, c.silence);
        expected.insert(expected.end(), captured.begin(), captured.end());
        EXPECT_EQ(Shown(4200), expected);
        EXPECT_EQ(scene.Graph().BlockPosition, scene.Engine().m_CapturedBytes);
        // Frees the ring and clears the block key, so the next case can allocate again and draw
        // its first window.
        TearDown();
    }
}

TEST_F(RefreshLoop, TheNewestWholeWindowStartsOnAFrame)
{
    Capture(24, 2, 600);   // frames of 6 bytes
    // 5003 bytes are 833 frames of 6 and 5 bytes over. The window ends at 4998, so the unfinished
    // frame is left out.
    const Bytes captured = Pattern(5003, 1);
    Store(captured);
    ASSERT_TRUE(Tick());
    // 5003 - 600 = 4403, rounded down to a frame: 4398.
    EXPECT_EQ(Shown(600), Bytes(captured.begin() + 4398, captured.begin() + 4998));
    EXPECT_FALSE(Tick()) << "the same window is not drawn twice";
    // One more frame makes 5009 bytes; 5009 - 600 = 4409 rounds down to 4404, a new start, so the
    // tick draws again.
    Store(Pattern(6, 2));
    EXPECT_TRUE(Tick());
}

TEST_F(RefreshLoop, AWindowAcrossTheWrapJoinsTheLapsEnd)
{
    Capture(16, 2, 8192);
    // A lap ends once more than its length was written; the next buffer goes to the start.
    const int32_t chunk = 1000000;
    Bytes lap;
    // Runs until the total has passed kRingLapBytes, one chunk more than a count of whole chunks
    // within the lap would give. Only the last chunk is kept, since the window reaches back no
    // further than that.
    for (int i = 0; static_cast<int64_t>(i) * chunk <= kRingLapBytes; ++i) {
        Bytes b = Pattern(chunk, static_cast<unsigned>(i));
        Store(b);
        lap = b;
    }
    const Bytes fresh = Pattern(3000, 99);
    Store(fresh);
    ASSERT_EQ(scene.Engine().m_Wrapped, 1);
    // Position 3000 shows that the fresh buffer went to the start of the ring and was not appended
    // to the lap.
    ASSERT_EQ(scene.Engine().m_RingWritePos, 3000);
    ASSERT_TRUE(Tick());
    // The fresh bytes fill 3000 of the 8192, so the other 5192 must come from the end of the lap
    // and stand before them.
    Bytes expected(lap.end() - (8192 - 3000), lap.end());
    expected.insert(expected.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(Shown(8192), expected);
}

// Plays from a real file instead of the ring: Play writes the file and sets the engine's fields by
// hand, so no sound device is opened and a test can place m_Position freely.
class PlayRefresh : public RefreshLoop {
protected:
    // A 16-bit stereo or 8-bit mono file of n data bytes, played with K buffers of B bytes.
    void Play(int bits, int channels, int64_t n, int k, int b, int windowBytes)
    {
        CWaveWnd& w = scene.Engine();
        const WAVEFORMATEX f =
            platform::MakePcmFormat(44100, static_cast<uint16_t>(bits), static_cast<uint16_t>(channels));
        samples = Pattern(static_cast<size_t>(n), 5);
        path = scene.dir.File("play.wav");
        platform::File file;
        ASSERT_TRUE(file.Open(path, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate));
        ASSERT_TRUE(WriteRiffHeader(file, f, static_cast<uint32_t>(n)));
        ASSERT_EQ(file.Write(samples.data(), samples.size()), platform::WriteStatus::Ok);
        file.Close();
        ASSERT_EQ(w.OpenPlayFile(path), 1);
        // The length must come back from the header just written, since the end of the data is
        // where silence begins.
        ASSERT_EQ(w.m_DataLength, n);
        // The display reads through a handle of its own, so its seeks do not move the position of
        // the playing file.
        ASSERT_TRUE(w.m_DisplayFile.Open(path, platform::File::ModeRead));
        w.m_WaveFormat = f;
        w.m_BufferCount = k;
        w.m_BufferBytes = b;
        w.m_WindowBytes = windowBytes;
        w.m_Playing = 1;
        w.m_PlayPressed = 1;
    }
    // Both handles are closed so that the next case can write the same path anew. No ring is freed
    // because Play allocates none.
    void TearDown() override
    {
        scene.Engine().m_MainFile.Close();
        scene.Engine().m_DisplayFile.Close();
        CPexamonApp::m_nShownBlock = kNoBlock;
    }
    Bytes samples;
    std::string path;
};

// The start is the position less buffer count times buffer size, never below 0: 10000 - 4 * 1000 =
// 6000, while 3000 - 4000 is negative and becomes 0. At 30000 the start is 26000, past the 20000
// data bytes, so the whole window is silence.
TEST_F(PlayRefresh, TheWindowIsWhatIsHeardNowWithSilencePastTheEnd)
{
    // The position is where the next buffer is queued from; four buffers of 1000 bytes are queued
    // but unheard, so the window starts 4000 bytes before it.
    const struct {
        int bits, channels;
        int64_t position, start;
        uint8_t silence;
    } cases[] = {
        {16, 2, 10000, 6000, 0},
        {16, 2, 3000, 0, 0},          // play just started: the first sample
        {16, 2, 21000, 17000, 0},     // 1000 bytes of the window lie past the data
        {8, 1, 21000, 17000, 128},
        {16, 2, 30000, 26000, 0},     // the whole window lies past the data
        {8, 1, 10003, 6003, 128},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        Play(c.bits, c.channels, 20000, 4, 1000, 2000);
        scene.Engine().m_Position = c.position;
        std::memset(scene.Engine().m_DisplayBuffer.get(), 0x55, 2000);
        ASSERT_TRUE(Tick());
        EXPECT_EQ(scene.Graph().BlockPosition, c.start);
        Bytes expected;
        for (int64_t i = c.start; i < c.start + 2000; ++i)
            expected.push_back(i < 20000 ? samples[static_cast<size_t>(i)] : c.silence);
        EXPECT_EQ(Shown(2000), expected);
        // The position has not moved, so the same block must not be drawn again.
        EXPECT_FALSE(Tick());
        TearDown();
    }
}

TEST_F(RefreshLoop, NothingIsDrawnWhileIdleOrLoopPlaying)
{
    Capture(16, 2, 4096);
    Store(Pattern(10000, 3));
    // The ring still holds 10000 bytes, so it is the state of the engine, not a lack of data, that
    // keeps the tick from drawing.
    scene.Engine().m_Monitoring = 0;
    EXPECT_FALSE(Tick());
    scene.Engine().m_Looping = 1;
    EXPECT_FALSE(Tick());
    scene.Engine().m_Looping = 0;
    // The key must stay untouched when nothing is drawn, or the block would count as shown once
    // capture resumes.
    EXPECT_EQ(CPexamonApp::m_nShownBlock, kNoBlock);
}

TEST_F(RefreshLoop, DrawCountsTheBlockAndItsAnalysisAndTheSilenceStopReachesTheEngine)
{
    CDraw3DWave& g = scene.Graph();
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, 16, 2);
    const Bytes quiet(8192 * 4, 0);
    g.BlockCount = 0;
    // Starts at -1 so that the first block moves it to 0, one behind BlockCount.
    g.ChartBlockCount = -1;
    g.Analysed = 0;
    const GraphRectangle rect{0, 640, 0, 320};
    EXPECT_EQ(g.Draw(nullptr, scene.view, rect, f, quiet.data(), static_cast<int>(quiet.size()), 0), 1);
    EXPECT_EQ(g.BlockCount, 1);
    EXPECT_EQ(g.ChartBlockCount, 0);
    EXPECT_EQ(g.Analysed, 1);
    EXPECT_EQ(g.Document, scene.doc);

    // Silence for longer than the auto-stop time raises the engine's stop request.
    static int64_t now = 0;
    // The clock is a plain function pointer, so the lambda may capture nothing; now is static to
    // be reachable from it.
    g.SilenceClock = [] { return now; };
    g.AutoEnd = 1;
    // Taken as seconds against a clock in milliseconds, and the limit must be exceeded: 2000 ms
    // after the start raises no request, 2001 ms does.
    g.AutoEndTime = 2;
    now = 1000;
    g.StartSilenceWatch();
    now = 1000 + 2000;
    g.Draw(nullptr, scene.view, rect, f, quiet.data(), static_cast<int>(quiet.size()), 0);
    EXPECT_EQ(scene.Engine().m_StopRequest, 0);
    now = 1000 + 2001;
    g.Draw(nullptr, scene.view, rect, f, quiet.data(), static_cast<int>(quiet.size()), 0);
    EXPECT_EQ(scene.Engine().m_StopRequest, 1);
    g.RecordingActive = 0;
    g.AutoEnd = 0;
    g.SilenceClock = &CDrawWave::MonotonicMs;

    // A view whose window has gone draws nothing and analyses nothing.
    scene.view->DetachSurfaces();
    // Cleared first, so that a 1 afterwards could only come from the Render without a window.
    g.Analysed = 0;
    EXPECT_EQ(g.Render(), 0);
    EXPECT_EQ(g.Analysed, 0);
    scene.view->AttachSurfaces();
    EXPECT_EQ(g.Render(), 1);
}

namespace ticks {
// DrawTick takes a plain function, so what the ticks record lives at namespace scope. It carries
// over from test to test; a test that needs its own count compares with a value read beforehand.
std::atomic<int> active{0}, most{0}, count{0};
std::atomic<bool> hold{false}, entered{false}, finished{false};

int Counting()
{
    const int now = ++active;
    // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends once
    // the stored maximum is at least now. Two threads ticking together would make it 2.
    int seen = most;
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    ++count;
    // Stretches the tick so that a second thread, if there were one, would be likely to overlap
    // with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --active;
    return 1;
}

int Holding()
{
    entered = true;
    while (hold)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    finished = true;
    return 1;
}
} // namespace ticks

TEST_F(RefreshLoop, RepeatedStartsLeaveOneThreadAndStopEndsIt)
{
    CDraw3DWave& g = scene.Graph();
    g.DrawTick = &ticks::Counting;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g.StartDrawThread(), 1);
    // Twenty ticks give surplus threads from the five starts time to show themselves in the
    // maximum.
    while (ticks::count < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    g.StopDrawThread();
    EXPECT_EQ(g.DrawThread, nullptr);
    EXPECT_EQ(ticks::most, 1);
    const int after = ticks::count;
    // Time enough for a surviving thread to tick again and change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ticks::count, after) << "no tick after the stop";
    g.DrawTick = &CPexamonApp::UpdateDisplay;
}

TEST_F(RefreshLoop, AStopDuringATickReturnsOnceTheTickHasFinished)
{
    CDraw3DWave& g = scene.Graph();
    g.DrawTick = &ticks::Holding;
    // Set before the thread starts, or the first tick could run through without being held.
    ticks::hold = true;
    g.StartDrawThread();
    // The stop must arrive while a tick is running; before that there would be nothing to wait
    // for.
    while (!ticks::entered)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> stopped{false};
    // StopDrawThread blocks until the tick ends, and this thread is the one that lets the tick go,
    // so the stop needs a thread of its own.
    std::thread stopper([&] {
        g.StopDrawThread();
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(stopped) << "the stop waits for the tick";
    // Released before the join, which would otherwise wait forever on a stop that waits for the
    // tick.
    ticks::hold = false;
    stopper.join();
    EXPECT_TRUE(ticks::finished);
    EXPECT_EQ(g.DrawThread, nullptr);
    g.DrawTick = &CPexamonApp::UpdateDisplay;
}

TEST_F(RefreshLoop, AStopAndAWakeEndTheSleepBetweenTicks)
{
    CDraw3DWave& g = scene.Graph();
    g.DrawTick = &ticks::Counting;
    // Ticks a minute apart: only a wake brings one, and a stop must not wait for the minute.
    g.DrawTickMs = 60 * 1000;
    // Gives up after 20000 sleeps of 1 ms, about 20 seconds. That is well short of the 60-second
    // period, so a tick due by time is not taken for one brought by a wake.
    const auto waitTicks = [](int n) {
        for (int i = 0; i < 20000 && ticks::count < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ticks::count >= n;
    };
    const int before = ticks::count;
    g.StartDrawThread();
    g.WakeDrawThread();
    // The first tick is awaited before the second wake, so that the two wakes cannot merge into
    // one tick.
    EXPECT_TRUE(waitTicks(before + 1)) << "a wake brings a tick";
    g.WakeDrawThread();
    EXPECT_TRUE(waitTicks(before + 2)) << "every wake brings one";
    // Run apart so that a stop that sleeps out the minute is reported after 20 seconds.
    auto stopped = std::async(std::launch::async, [&] { g.StopDrawThread(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the stop ends the sleep";
    stopped.wait();
    // Exactly two: neither starting nor stopping the thread brings a tick of its own.
    EXPECT_EQ(ticks::count, before + 2);
    EXPECT_EQ(g.DrawThread, nullptr);
    // Period and tick function are put back, so that a thread started later on this graph updates
    // the display at its usual pace.
    g.DrawTickMs = CDraw3DWave::kDrawTickMs;
    g.DrawTick = &CPexamonApp::UpdateDisplay;
}
