// The document and the view in a test frame under a real event loop: the sound commands drive the
// scripted devices, the refresh thread and the canvas; and, on a private sound server, the window
// picture shows the tone that is heard.
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <cstring>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cairo.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include "display/CPexamonView.h"
#include "display/CPexamonViewCanvas.h"
#include "platform/files/File.h"
#include "platform/profile/Profile.h"
#include "platform/wave/WaveBackend.h"
#include "shell/CPexamonApp.h"
#include "shell/CommandIds.h"
#include "sound/CPexamonDoc.h"
#include "sound/WaveHeaders.h"
#include "support/MessageCapture.h"
#include "support/Pcm16.h"
#include "support/PrivateSoundServer.h"
#include "support/SoundClients.h"
#include "support/ScriptedWaveBackend.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The wx application and its loop are the one of ShellGui.cpp.

bool Pump(const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void PumpFor(int ms)
{
    Pump([] { return false; }, ms);
}

struct TestFrame : FrameHost {
    CPexamonDoc* sliderDoc = nullptr;
    CPexamonDoc* SliderBarDocument() const override { return sliderDoc; }
    void SetSliderBarDocument(CPexamonDoc* doc) override { sliderDoc = doc; }
    int StopAll() override { return 0; }
};

// The document and its view in a frame of their own, on whatever wave backend is current.
class ViewInFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Profile::Instance().SetFile(dir.File("profile.ini"));
        platform::Profile::Instance().WriteString("Parameter", "TempFileName", dir.File("temp.wav"));
        Configure(platform::Profile::Instance());
        frame = new wxFrame(nullptr, wxID_ANY, "live", wxPoint(10, 10), wxSize(800, 400));
        doc = new CPexamonDoc;
        doc->SetFrameHost(&host);
        view = new CPexamonView;
        view->SetDocument(doc);
        ASSERT_TRUE(view->CreateCanvas(frame));
        view->OnInitialUpdate();
        frame->Show();
        PumpFor(200);
    }
    void TearDown() override
    {
        doc->StopAll();
        doc->Modify(false);
        delete view;
        frame->Destroy();
        PumpFor(50);
    }
    // Settings the document reads when it is made.
    virtual void Configure(platform::Profile&) {}
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        ASSERT_TRUE(doc->ProcessEvent(event) || view->ProcessEvent(event));
        PumpFor(0);
    }
    std::string MakeWave(const std::string& name, const Bytes& samples)
    {
        std::string path = dir.File(name);
        platform::File file;
        EXPECT_TRUE(file.Open(path, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate));
        EXPECT_TRUE(WriteRiffHeader(file, platform::MakePcmFormat(44100, 16, 2), static_cast<uint32_t>(samples.size())));
        EXPECT_EQ(file.Write(samples.data(), samples.size()), platform::WriteStatus::Ok);
        return path;
    }
    // A loaded file, as opening it leaves the document.
    void Load(const std::string& path)
    {
        doc->m_CurrentPath = path;
        WAVEFORMATEX f;
        ASSERT_EQ(doc->m_Wave.ReadWaveFormat(path, f), 1);
        doc->m_Wave.m_CurrentPath = path;
        doc->m_OpenedFormat = f;
        doc->m_bLoaded = 1;
        doc->m_bFirstDraw = 0;
    }
    static Bytes Sine(int frames, double hz)
    {
        return testsupport::Pcm16(frames, [hz](int i) { return 50 * std::sin(2 * M_PI * hz * i / 44100); },
                                  [hz](int i) { return 50 * std::sin(2 * M_PI * hz * i / 44100); });
    }

    testsupport::TempDir dir;
    testsupport::MessageCapture messages;
    TestFrame host;
    wxFrame* frame = nullptr;
    CPexamonDoc* doc = nullptr;
    CPexamonView* view = nullptr;
};

class LiveViewGui : public ViewInFrame {
protected:
    testsupport::ScriptedWaveBackend backend;
};

TEST_F(LiveViewGui, PauseThenRecordWritesNothingUntilPauseIsGivenAgain)
{
    Command(ID_PAUSE);
    EXPECT_EQ(doc->m_Wave.m_Paused, 1);
    Command(ID_RECORD);
    ASSERT_EQ(doc->m_Wave.m_Recording, 1);
    ASSERT_NE(backend.Input(), nullptr);
    EXPECT_EQ(doc->m_CurrentPath, dir.File("temp.wav"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(view->m_graph.DrawThread, nullptr);
    const int b = doc->m_Wave.m_BufferBytes;
    for (int i = 0; i < 4; ++i)
        backend.Input()->Capture(Sine(b / 4, 1000));
    PumpFor(50);
    EXPECT_EQ(doc->m_Wave.m_RecordedBytes, 0);
    EXPECT_EQ(doc->m_Wave.m_CapturedBytes, 4 * b);
    EXPECT_TRUE(Pump([&] { return view->m_graph.BlockCount > 0; }, 3000)) << "the ring is shown while paused";

    Command(ID_PAUSE);
    EXPECT_EQ(doc->m_Wave.m_Paused, 0);
    backend.Input()->Capture(Sine(b / 4, 1000));
    PumpFor(20);
    EXPECT_EQ(doc->m_Wave.m_RecordedBytes, b);
    Command(ID_STOP);
    EXPECT_EQ(doc->m_Wave.m_Recording, 0);
    EXPECT_EQ(view->m_graph.DrawThread, nullptr);
    EXPECT_EQ(host.sliderDoc, doc);
    EXPECT_EQ(doc->m_bLoaded, 1);
}

TEST_F(LiveViewGui, PlayToTheEndFinishesAndRedrawsTheFile)
{
    const Bytes samples = Sine(44100 / 2, 440);
    Load(MakeWave("tone.wav", samples));
    Command(ID_PLAY);
    ASSERT_EQ(doc->m_Wave.m_Playing, 1);
    ASSERT_NE(backend.Output(), nullptr);
    const int b = doc->m_Wave.m_BufferBytes;
    bool drewLive = false;
    while (backend.Output()) {
        backend.Output()->Play(b);
        PumpFor(3);
        drewLive = drewLive || view->m_graph.BlockCount > 0;
    }
    EXPECT_TRUE(drewLive) << "the refresh thread showed the sound while it played";
    EXPECT_EQ(doc->m_Wave.m_WaveRunState, CWaveWnd::kFinished);
    EXPECT_EQ(doc->m_Wave.m_Position, 0);
    // The end redraws the file at its start: the last block drawn comes from the file.
    EXPECT_TRUE(Pump([&] { return view->m_graph.FromFile == 1; }, 3000));
    EXPECT_EQ(view->m_graph.BlockPosition, 0);
    EXPECT_EQ(doc->m_Wave.m_PlayPressed, 0);
}

TEST_F(LiveViewGui, StopWhilePausedEndsThePlaySessionAndKeepsPause)
{
    Load(MakeWave("long.wav", Sine(44100 * 2, 440)));
    Command(ID_PLAY);
    const int b = doc->m_Wave.m_BufferBytes;
    for (int i = 0; i < 10; ++i) {
        backend.Output()->Play(b);
        PumpFor(2);
    }
    Command(ID_PAUSE);
    EXPECT_EQ(doc->m_Wave.m_Paused, 1);
    EXPECT_EQ(doc->m_Wave.m_Playing, 0);
    EXPECT_EQ(doc->m_Wave.m_PlayPressed, 1);
    const int64_t kept = doc->m_Wave.m_Position;
    // Play while paused only checks Play; Pause again goes on from the kept position.
    Command(ID_PLAY);
    EXPECT_EQ(doc->m_Wave.m_Playing, 0);
    Command(ID_PAUSE);
    EXPECT_EQ(doc->m_Wave.m_Playing, 1);
    EXPECT_GE(doc->m_Wave.m_Position, kept);
    Command(ID_PAUSE);
    Command(ID_STOP);
    EXPECT_EQ(doc->m_Wave.m_PlayPressed, 0);
    EXPECT_EQ(doc->m_Wave.m_Playing, 0);
    EXPECT_EQ(doc->m_Wave.m_Paused, 1);
    Command(ID_PAUSE);
    EXPECT_EQ(doc->m_Wave.m_Paused, 0);
    EXPECT_EQ(doc->m_Wave.m_Playing, 0) << "nothing to resume";
}

TEST_F(LiveViewGui, MonitoringShowsEachNewBlockAndLoopPlayShowsNone)
{
    Command(ID_MONITOR);
    ASSERT_EQ(doc->m_Wave.m_Monitoring, 1);
    const int b = doc->m_Wave.m_BufferBytes;
    for (int i = 0; i < 8; ++i) {
        backend.Input()->Capture(Sine(b / 4, 2000));
        PumpFor(30);
    }
    EXPECT_TRUE(Pump([&] { return view->m_graph.BlockCount >= 2 && !view->m_Picture.RefreshPending(); }, 3000));
    const std::string png = std::string(PEXAMON_BINARY_DIR) + "/live_monitor_spectrum.png";
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        cairo_surface_write_to_png(view->m_Picture.Surface(), png.c_str());
    }
    // The toggle stops the device; the thread idles until the next start.
    Command(ID_MONITOR);
    EXPECT_EQ(doc->m_Wave.m_Monitoring, 0);
    EXPECT_NE(view->m_graph.DrawThread, nullptr);

    Load(MakeWave("loop.wav", Sine(44100, 440)));
    doc->m_Wave.m_ShownRange = 8192;
    Command(ID_LOOP_PLAY);
    ASSERT_EQ(doc->m_Wave.m_Looping, 1);
    EXPECT_EQ(host.sliderDoc, doc);
    PumpFor(50);
    const int before = view->m_graph.BlockCount;
    for (int i = 0; i < 10; ++i) {
        backend.Output()->Play(doc->m_Wave.m_BufferBytes);
        PumpFor(10);
    }
    EXPECT_EQ(view->m_graph.BlockCount, before) << "loop play shows no live update";
    Command(ID_STOP);
    EXPECT_EQ(doc->m_Wave.m_Looping, 0);
}

// The live path against a private sound server: a null sink "Live" whose monitor is the input.
class LiveSoundGui : public ViewInFrame {
protected:
    static void SetUpTestSuite()
    {
        server = new testsupport::PrivateSoundServer(
            {"module-null-sink sink_name=live format=s16le rate=44100 channels=2 sink_properties=device.description=Live"});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->Ready());
        ViewInFrame::SetUp();
        // The peak hold would stand where the trace stood first; the trace alone is looked for.
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        view->m_graph.HoldFlag = 0;
    }
    void TearDown() override
    {
        children.EndAll();
        ViewInFrame::TearDown();
    }
    void Configure(platform::Profile& p) override
    {
        p.WriteInt("SoundCard", "DevIdNo1", testsupport::DeviceNumber(platform::WaveDevice::Direction::Output, "Live"));
        p.WriteInt("SoundCard", "DevIdNo2", testsupport::DeviceNumber(platform::WaveDevice::Direction::Input, "Monitor of Live"));
    }
    bool SinkPlays()
    {
        return server->SinkHasInput("live");
    }
    // The column of the spectrum's highest point in the first pane of the window picture: the
    // middle of the columns whose topmost pixel of the trace's colour stands highest (a peak that
    // reaches the top of the pane is flat there).
    int PeakColumn()
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        const CDraw3DWave& g = view->m_graph;
        cairo_surface_t* surface = view->m_Picture.Surface();
        cairo_surface_flush(surface);
        const uint8_t* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const COLORREF trace = g.SpecColor0;
        const int want[3] = {int(trace & 0xFF), int((trace >> 8) & 0xFF), int((trace >> 16) & 0xFF)};
        auto isTrace = [&](int x, int y) {
            const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
            const int rgb[3] = {int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF)};
            return std::abs(rgb[0] - want[0]) + std::abs(rgb[1] - want[1]) + std::abs(rgb[2] - want[2]) < 60;
        };
        int firstX = -1, lastX = -1, bestY = g.PaneBottom[0] + 1;
        for (int x = g.PaneLeft[0] + 1; x < g.PaneRight[0]; ++x) {
            int y = g.PaneTop[0];
            while (y <= bestY && !isTrace(x, y))
                ++y;
            if (y < bestY) {
                bestY = y;
                firstX = lastX = x;
            } else if (y == bestY && lastX == x - 1) {
                lastX = x;
            }
        }
        return (firstX + lastX) / 2;
    }
    // Where the graph puts a frequency on the first pane's axis.
    int ColumnOf(double hz)
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        const CDraw3DWave& g = view->m_graph;
        const double bin = g.HzToBin(hz);
        const double u = g.FFTMemFlag != 0 ? g.BinToAxis(bin, 0) : bin;
        return static_cast<int>(std::lround(g.XOffset[0] + g.XScale[0] * u));
    }
    // Blocks drawn since the count was last taken, once their pictures reached the window.
    bool BlocksShown(int count, int timeoutMs)
    {
        const int from = view->m_graph.BlockCount;
        return Pump([&] { return view->m_graph.BlockCount - from >= count && !view->m_Picture.RefreshPending(); },
                    timeoutMs);
    }

    static testsupport::PrivateSoundServer* server;
    testsupport::ChildProcesses children;
};
testsupport::PrivateSoundServer* LiveSoundGui::server = nullptr;

TEST_F(LiveSoundGui, MonitoringShowsTheSineAnotherProcessPlays)
{
    ASSERT_TRUE(children.Spawn({"paplay", "--device=live", MakeWave("sine.wav", Sine(44100 * 30, 3000))}));
    ASSERT_TRUE(Pump([&] { return SinkPlays(); }, 10000));
    Command(ID_MONITOR);
    ASSERT_EQ(doc->m_Wave.m_Monitoring, 1);
    // The first blocks may still hold the ring's silence; a few later the tone stands alone.
    ASSERT_TRUE(BlocksShown(3, 15000)) << view->m_graph.BlockCount << " blocks";
    EXPECT_NEAR(PeakColumn(), ColumnOf(3000), 2);
    Command(ID_MONITOR);
    EXPECT_EQ(doc->m_Wave.m_Monitoring, 0);
}

TEST_F(LiveSoundGui, PlayShowsTheFilesToneAndTheSinkCarriesIt)
{
    const std::string raw = dir.File("heard.raw");
    Load(MakeWave("tone.wav", Sine(44100 * 10, 2000)));
    Command(ID_PLAY);
    ASSERT_EQ(doc->m_Wave.m_Playing, 1);
    ASSERT_TRUE(BlocksShown(3, 15000)) << view->m_graph.BlockCount << " blocks";
    EXPECT_NEAR(PeakColumn(), ColumnOf(2000), 2);
    // What reaches the sink is the file's tone: count its zero crossings on the monitor.
    // Half a second of whole frames, past the first moment of the recording.
    const size_t skip = 44100 / 10 * 4, frames = 44100 / 2;
    ASSERT_TRUE(children.Spawn({"sh", "-c", "exec parec --device=live.monitor --raw --format=s16le --rate=44100 --channels=2 > '" + raw + "'"}));
    auto recorded = [&] {
        std::ifstream f(raw, std::ios::binary | std::ios::ate);
        return f ? static_cast<size_t>(f.tellg()) : 0;
    };
    ASSERT_TRUE(Pump([&] { return recorded() >= skip + frames * 4; }, 15000)) << "the monitor gave " << recorded();
    EXPECT_EQ(doc->m_Wave.m_Playing, 1) << "the file is still playing while the monitor is recorded";
    Command(ID_STOP);
    ASSERT_EQ(doc->m_Wave.m_Playing, 0);
    std::ifstream in(raw, std::ios::binary);
    const Bytes heard((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(heard.size(), skip + frames * 4);
    int crossings = 0;
    int16_t last = 0;
    for (size_t i = 0; i < frames; ++i) {
        int16_t v;
        std::memcpy(&v, heard.data() + skip + 4 * i, 2);
        if (i > 0 && (last < 0) != (v < 0))
            ++crossings;
        last = v;
    }
    EXPECT_NEAR(crossings / 2.0 / 0.5, 2000.0, 20.0);
}

} // namespace
