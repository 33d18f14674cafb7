// The program as a user runs it, against a private sound server: a file made by sox opens from
// the command line and is drawn; a tone another program plays into a sink is recorded from the
// sink's monitor, stopped, saved through the save question, and read back by sox.
#include <algorithm>
#include <chrono>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "AppGui.h"
#include "app/view/CPexamonView.h"
#include "platform/profile/Profile.h"
#include "platform/ui/FileDialog.h"
#include "platform/wave/WaveBackend.h"
#include "app/frame/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "platform/wave/PulseConnection.h"
#include "support/CoreWaits.h"
#include "support/Pcm16.h"
#include "support/CommandOutput.h"
#include "support/MessageCapture.h"
#include "support/PicturePixels.h"
#include "support/LiveSinkSuite.h"
#include "support/PrivateSoundServer.h"
#include "support/RoundTrip.h"
#include "support/Snapshots.h"
#include "support/SoundClients.h"
#include "support/XInput.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {


void Screenshot(const std::string& name)
{
    testsupport::SnapshotScreen(name, [] { Pump(300); });
}

class AppSound : public testsupport::LiveSinkSuite<> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server->Ready());
        // The devices are chosen before the start, as a user would have chosen them before.
        apptest::LiveSoundSettings(session.Dir().File("temp.wav"));
    }
    void TearDown() override
    {
        children.EndAll();
    }
    void ViewCommand(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        ASSERT_TRUE(CPexamonApp::m_pView->ProcessEvent(e));
        Pump(300);
    }
    // Pixels of the first channel's trace colour in the window picture.
    static int TracePixels()
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        CPexamonView* view = CPexamonApp::m_pView;
        return testsupport::PicturePixels(view->m_Picture.Surface()).Count(testsupport::Rgb(view->m_graph.SpecColor0));
    }

    apptest::Session session;
    testsupport::ChildProcesses children;
};

TEST_F(AppSound, ASoxFileOpensFromTheCommandLineAndIsDrawnInEachDisplay)
{
    const std::string tone = session.Dir().File("tone.wav");
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + tone + "' synth 3 sine 1000 gain -6").c_str()), 0);
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start(tone));
    ASSERT_NE(CPexamonApp::m_pDoc, nullptr);
    EXPECT_EQ(CPexamonApp::m_pDoc->m_CurrentPath, tone);
    EXPECT_EQ(CPexamonApp::m_pDoc->m_Wave.m_DataLength, 44100 * 3 * 4);
    App().MainFrame()->SetSize(40, 40, 1000, 640);
    ViewCommand(ID_WAVE_DISPLAY);
    EXPECT_GT(TracePixels(), 200) << "the waveform is drawn";
    Screenshot("app-waveform");
    ViewCommand(ID_FFT_DISPLAY);
    EXPECT_GT(TracePixels(), 50) << "the spectrum is drawn";
    Screenshot("app-spectrum");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AppSound, TheChartsColourScaleLabelsEveryStepAtEveryWindowSizeFromTheFileAndLive)
{
    const std::string tone = session.Dir().File("tone.wav");
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + tone + "' synth 3 sine 1000 gain -6").c_str()), 0);
    // The fewest columns: the live colour range is renewed soonest.
    apptest::LiveSoundSettings(session.Dir().File("temp.wav")).WriteInt("Param", "3DMapTime", 50);
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start(tone));
    CMainFrame* frame = App().MainFrame();
    ASSERT_TRUE(testsupport::XClicks({apptest::ToolCentre(frame->m_wndToolBar, ID_CHART_DISPLAY)}));
    CPexamonView* view = CPexamonApp::m_pView;
    ASSERT_TRUE(PumpUntil([&] { return view->m_graph.DisplayMode == 4; }, 3000));
    // The levels of the scale whose tick and text the window picture shows, the scale's
    // geometry read from the graph as it drew.
    auto levelsShown = [&] {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        const CDraw3DWave& g = view->m_graph;
        const testsupport::PicturePixels picture(view->m_Picture.Surface());
        const int cw = g.CharWidth, ch = g.CharHeight, x0 = g.GraphRect.left;
        const int top = g.Box[0].YBackTop, bottom = g.Box[1].YBackBase;
        const double max = g.FFT16Max, min = g.FFT16Min, scale = (top - bottom) / (max - min);
        std::vector<int> shown;
        for (int level = 0; level >= -100; level -= 10) {
            const int y = static_cast<int>(level * scale + (bottom - scale * min) + 0.5);
            const bool tick = picture.At(x0 + 5 * cw + cw / 2, y) == testsupport::Rgb(g.FrameColor);
            bool text = false;
            for (int ty = y - ch / 2; ty < y + ch / 2; ++ty)
                for (int tx = x0 + 7 * cw; tx < x0 + 11 * cw; ++tx)
                    text = text || picture.At(tx, ty) != testsupport::Rgb(g.AppColor);
            if (tick && text)
                shown.push_back(level);
        }
        return shown;
    };
    const std::vector<int> every{0, -10, -20, -30, -40, -50, -60, -70, -80, -90, -100};
    for (const wxSize size : {wxSize(700, 500), wxSize(1000, 650), wxSize(1300, 800)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        frame->SetSize(40, 40, size.x, size.y);
        ASSERT_TRUE(PumpUntil([&] { return frame->GetSize() == size; }, 3000));
        view->DrawNow();
        Pump(100);
        EXPECT_EQ(levelsShown(), every) << "from the file";
        apptest::PointAt(frame);
        ASSERT_TRUE(apptest::ChooseFromMenu('s', 'm', ID_MONITOR));
        // Past the first renewal of the colour range, which draws the scale's labels again.
        ASSERT_TRUE(PumpUntil([&] { return view->m_graph.BlockCount > view->m_graph.n3DMapTime + 2; }, 30000));
        EXPECT_EQ(levelsShown(), every) << "live";
        Screenshot("app-chart-live-" + std::to_string(size.x));
        ASSERT_TRUE(apptest::ChooseFromMenu('s', 's', ID_STOP));
        Pump(300);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AppSound, TheLiveChartsTimeAxisHoldsOnlyWholeLabelsOnTheirTicksAfterHundredsOfColumns)
{
    apptest::LiveSoundSettings(session.Dir().File("temp.wav")).WriteInt("Param", "3DMapTime", 50);
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    CMainFrame* frame = App().MainFrame();
    frame->SetSize(40, 40, 1000, 650);
    ASSERT_TRUE(testsupport::XClicks({apptest::ToolCentre(frame->m_wndToolBar, ID_CHART_DISPLAY)}));
    CPexamonView* view = CPexamonApp::m_pView;
    ASSERT_TRUE(PumpUntil([&] { return view->m_graph.DisplayMode == 4; }, 3000));
    apptest::PointAt(frame);
    ASSERT_TRUE(apptest::ChooseFromMenu('s', 'm', ID_MONITOR));
    ASSERT_TRUE(PumpUntil([&] { return view->m_graph.BlockCount > view->m_graph.n3DMapTime + 150; }, 60000));
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        const CDraw3DWave& g = view->m_graph;
        const testsupport::PicturePixels picture(view->m_Picture.Surface());
        const int cw = g.CharWidth, ch = g.CharHeight;
        const int y = g.Box[1].YBackBase, left = g.Box[0].XBackLeft, right = g.Box[0].XFrontLeft;
        const int end = g.GraphRect.right;
        // The ticks under the chart, and the columns of ink in the labels' lower half, below the
        // reach of the lowest frequency label.
        std::vector<int> ticks;
        std::vector<bool> ink(end, false);
        for (int x = left; x < end; ++x) {
            if (x <= right && picture.At(x, y + 2) == testsupport::Rgb(g.FrameColor))
                ticks.push_back(x);
            for (int row = y + ch - cw + 1; row < y + 4 + ch; ++row)
                ink[x] = ink[x] || picture.At(x, row) != testsupport::Rgb(g.AppColor);
        }
        // Labels: runs of ink less than a character apart.
        std::vector<std::pair<int, int>> labels;
        for (int x = left; x < end; ++x) {
            if (!ink[x])
                continue;
            if (!labels.empty() && x - labels.back().second <= cw)
                labels.back().second = x;
            else
                labels.emplace_back(x, x);
        }
        ASSERT_GE(ticks.size(), 5u);
        ASSERT_EQ(labels.size(), ticks.size()) << "one label a tick";
        // Each tick marks the end of one of the columns, which tile the chart's width.
        const int columns = g.n3DMapTime;
        std::vector<int> ends;
        for (int k = 1; k <= columns; ++k)
            ends.push_back(static_cast<int>(double(k) * (right - left) / columns + left + 0.5));
        for (size_t k = 0; k < ticks.size(); ++k) {
            EXPECT_TRUE(std::find(ends.begin(), ends.end(), ticks[k]) != ends.end())
                << "tick " << k << " at " << ticks[k] << " ends no column";
            EXPECT_GE(labels[k].first, ticks[k]) << "label " << k;
            EXPECT_LE(labels[k].first, ticks[k] + cw / 2) << "label " << k << " starts at its tick";
            EXPECT_LT(labels[k].second - labels[k].first, 8 * cw) << "label " << k << " is one label";
        }
    }
    Screenshot("app-chart-live-scrolled");
    ASSERT_TRUE(apptest::ChooseFromMenu('s', 's', ID_STOP));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AppSound, ARecordingOfTheSinksToneIsSavedAndReadsBackInSox)
{
    const std::string sine = session.Dir().File("sine.wav");
    ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 '" + sine + "' synth 30 sine 3000 gain -6").c_str()), 0);
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    CPexamonDoc* doc = CPexamonApp::m_pDoc;
    ASSERT_EQ(doc->m_Rec.TempFileName, session.Dir().File("temp.wav"));
    // A short latency for the player, so that the sink renders in small steps from the start.
    ASSERT_TRUE(children.Spawn({"paplay", "--device=live", "--latency-msec=250", sine}));
    ASSERT_TRUE(PumpUntil([] { return server->SinkHasInput("live"); },
                          10000));

    // The sound moves on the sound connection's thread; the window thread takes what the device
    // holds for it, seconds of it.
    const auto serverWaits = testsupport::CoreWaits::OfProcesses(server->Processes());
    const auto ourWaits = testsupport::CoreWaits::OfThreads({platform::PulseConnection::Instance().ThreadId()});
    wxCommandEvent record(wxEVT_MENU, ID_RECORD);
    const auto recordPressed = std::chrono::steady_clock::now();
    ASSERT_TRUE(doc->ProcessEvent(record));
    ASSERT_EQ(doc->m_Wave.m_Recording, 1);
    // The null sink renders in steps of its own latency: the sound reaches its monitor a moment
    // after the start. Five seconds from the first sound on.
    ASSERT_TRUE(PumpUntil([&] { return doc->m_Wave.m_CapturedBytes > 0; }, 5000));
    const auto firstSound = std::chrono::steady_clock::now();
    Pump(5000);
    Screenshot("app-recording");

    const std::string saved = session.Dir().File("Documents/take.wav");
    int dialogs = 0;
    auto previous = platform::SetFileDialogPresenter([&](const platform::FileDialogRequest&) {
        ++dialogs;
        return std::optional<std::string>(saved);
    });
    messages.answers = {platform::IDYES};
    const uint64_t lost = doc->m_Wave.m_WaveIn ? doc->m_Wave.m_WaveIn->LostBytes() : 0;
    wxCommandEvent stop(wxEVT_MENU, ID_STOP);
    // The recording runs until the stop, the screenshot's time included: at least from the first
    // sound this thread saw (it may see it late on a busy machine), at most from the press.
    const auto stopPressed = std::chrono::steady_clock::now();
    const double ran = std::chrono::duration<double>(stopPressed - firstSound).count();
    const double sincePress = std::chrono::duration<double>(stopPressed - recordPressed).count();
    ASSERT_TRUE(doc->ProcessEvent(stop));
    platform::SetFileDialogPresenter(previous);
    // A server starved on a crowded machine leaps over the time it stood, and the program tells
    // it as lost, rightly.
    const std::string starved = testsupport::StarvedServer(serverWaits, ourWaits, testsupport::kServerPeriodMs);
    if (messages.messages.size() > 1 && !starved.empty())
        GTEST_SKIP() << starved << "; told: " << messages.Texts()[0];
    EXPECT_EQ(doc->m_Wave.m_Recording, 0);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？"});
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_CurrentPath, saved);
    EXPECT_EQ(access(doc->m_Rec.TempFileName.c_str(), F_OK), -1) << "moved, not copied";

    // sox reads the file: the time it was recorded, with the sink's tone.
    const double seconds = std::atof(testsupport::CommandOutput("soxi -D '" + saved + "'").c_str());
    EXPECT_GE(seconds, ran - 0.3);
    EXPECT_LE(seconds, sincePress + 0.3);
    const std::string raw = session.Dir().File("take.raw");
    ASSERT_EQ(std::system(("sox '" + saved + "' -t raw -e signed -b 16 -c 2 -r 44100 '" + raw + "'").c_str()), 0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const size_t from = 44100, frames = 44100;   // the second second, past the start
    ASSERT_GE(bytes.size(), (from + frames) * 4);
    // A graph server whose graph is starved on a busy machine renders a whole period of the sink
    // now and then as silence, and tells no client. Such periods are left out of the count where
    // the capture lost nothing; any other silence counts as it is.
    const size_t period = testsupport::GraphPeriodFrames(server->Kind());
    std::vector<bool> graphSilence(frames, false);
    size_t silentFrames = 0;
    testsupport::RoundTrip trip;
    std::string runs;
    for (const testsupport::FrameRun& run : testsupport::SilentRuns(bytes, 0, bytes.size() / 4, 2)) {
        if (run.at + run.frames <= from || run.at >= from + frames)
            continue;
        runs += " " + std::to_string(run.frames) + " at " + std::to_string(run.at);
        // A sample of the tone next to the silence may be zero as well.
        const size_t periods = period > 0 ? run.frames / period : 0;
        if (periods == 0 || run.frames - periods * period > 2)
            continue;
        trip.graphGaps += static_cast<int>(periods);
        for (size_t i = std::max(run.at, from); i < std::min(run.at + run.frames, from + frames); ++i) {
            graphSilence[i - from] = true;
            ++silentFrames;
        }
    }
    size_t crossings = 0;
    for (const size_t i : testsupport::ZeroCrossings(bytes, from, frames))
        crossings += !graphSilence[i] && !graphSilence[i - 1];
    const double cycles = 3000.0 * (frames - silentFrames) / frames;
    if (std::abs(crossings / 2.0 - cycles) > 15.0 && !starved.empty())
        GTEST_SKIP() << starved << "; " << crossings / 2.0 << " cycles of the tone in the second second";
    EXPECT_NEAR(crossings / 2.0, cycles, 15.0)
        << "silent runs of frames in the second second:" << (runs.empty() ? " none" : runs) << "; lost " << lost;
    testsupport::ExpectOnlyGraphGaps(trip, 0, 0, lost);
    Screenshot("app-saved");
}

} // namespace
