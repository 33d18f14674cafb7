// The marker table as the refresh thread sees it, holding the drawing lock, while blank detection
// stores its markers beside a file whose marker file holds others: the table goes from the old
// markers to the new ones once, and the comparison with the file never shows the file's markers
// in the table.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "AppGui.h"
#include "app/view/CPexamonView.h"
#include "platform/wave/WaveFormat.h"
#include "app/dialogs/CAutoBlankDlg.h"
#include "app/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/document/CPexamonDoc.h"
#include "app/frame/CSliderBar.h"
#include "app/frame/CSliderCtrl2.h"
#include "app/view/CPexamonViewCanvas.h"
#include "support/MessageCapture.h"
#include "support/XInput.h"
#include "support/WaveFiles.h"
#include "support/WhenShown.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {

constexpr int64_t kOldMarker = 7;

// A marker file holding one marker per channel at the frame.
void WriteMarkerFile(const std::string& path, int64_t frame)
{
    MarkerTableRecord t;
    for (int c = 0; c < 2; ++c) {
        t.Count[c] = 1;
        t.Position[c][0] = frame;
        t.InUse[c][0] = 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(t.Count), sizeof t.Count);
    out.write(reinterpret_cast<const char*>(t.Position), sizeof t.Position);
    out.write(reinterpret_cast<const char*>(t.InUse), sizeof t.InUse);
}

// Half a second of loud sound, then a second and a half of silence: one blank in each channel.
std::vector<uint8_t> LoudThenSilent()
{
    std::vector<uint8_t> data(44100 * 4 * 2, 0);
    for (size_t i = 0; i < 22050 * 2; ++i)
        data[i * 2 + 1] = ((i / 2) & 1) ? 0x40 : 0xC0;
    return data;
}

TEST(MarkerTable, BlankDetectionNeverShowsTheMarkerFilesOldTableWhileItStoresItsOwn)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    const std::string file = session.Dir().File("blanks.wav"), markers = session.Dir().File("blanks.mkf");
    testsupport::WriteWave(file, platform::MakePcmFormat(44100, 16, 2), LoudThenSilent());
    WriteMarkerFile(markers, kOldMarker);
    ASSERT_TRUE(session.Start(file));
    CDraw3DWave& graph = CPexamonApp::m_pView->m_graph;
    ASSERT_EQ(graph.MarkerTable.Position[0][0], kOldMarker);

    // What a live block would draw: the table, read under the drawing lock as the refresh thread does.
    std::atomic<bool> done{false};
    std::atomic<int> sawOldAfterNew{0};
    std::thread reader([&] {
        bool sawNew = false;
        while (!done) {
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            const bool old = graph.MarkerTable.Count[0] == 1 && graph.MarkerTable.Position[0][0] == kOldMarker;
            if (!old)
                sawNew = true;
            else if (sawNew)
                ++sawOldAfterNew;
        }
    });

    testsupport::WhenShown<CAutoBlankDlg> dialog([](CAutoBlankDlg& d) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(&d);
        d.ProcessWindowEvent(ok);
    });
    for (int run = 0; run < 20; ++run) {
        // Whatever the file holds now, the detection's own markers go there.
        WriteMarkerFile(markers, kOldMarker);
        wxCommandEvent blank(wxEVT_MENU, ID_AUTO_BLANK);
        App().MainFrame()->GetEventHandler()->ProcessEvent(blank);
        Pump(10);
    }
    done = true;
    reader.join();
    EXPECT_EQ(dialog.shown, 20);
    EXPECT_EQ(sawOldAfterNew, 0) << "the refresh thread would have drawn the file's old markers";
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(graph.MarkerTable.Count[c], 1);
        EXPECT_NEAR(static_cast<double>(graph.MarkerTable.Position[c][0]), 1.5 * 44100, 4);
    }
    EXPECT_EQ(graph.IsMarkerFileCurrent(), 1) << "the file holds the new markers";
    EXPECT_TRUE(messages.messages.empty());
}

// The last window of a sound reaches past its end: a marker clicked there lies on the sound's
// last frame, in the table and in the marker file, as reading the file back would place it.
TEST(MarkerTable, AMarkerClickedPastTheEndOfTheSoundLiesOnItsLastFrame)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    const std::string file = session.Dir().File("short.wav"), markers = session.Dir().File("short.mkf");
    const int64_t frames = 44100;
    testsupport::WriteWave(file, platform::MakePcmFormat(44100, 16, 2), std::vector<uint8_t>(frames * 4, 0));
    ASSERT_TRUE(session.Start(file));
    CMainFrame* frame = App().MainFrame();
    wxCommandEvent wave(wxEVT_MENU, ID_WAVE_DISPLAY);
    ASSERT_TRUE(CPexamonApp::m_pView->ProcessEvent(wave));
    // The slider's End: the picture begins at the sound's end.
    CSliderCtrl2* slider = frame->m_wndSliderBar->m_wndSlider;
    slider->SetFocus();
    apptest::PointAt(slider);
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == slider; }, 2000));
    ASSERT_TRUE(testsupport::XKeys("End"));
    CPexamonDoc* doc = CPexamonApp::m_pDoc;
    ASSERT_TRUE(PumpUntil([&] { return doc->m_Wave.m_Position == doc->m_Wave.m_DataLength; }, 3000));
    CPexamonApp::m_pView->DrawNow();
    Pump(100);

    CDraw3DWave& graph = CPexamonApp::m_pView->m_graph;
    wxWindow* canvas = CPexamonApp::m_pView->GetCanvas();
    const wxSize size = canvas->GetClientSize();
    int x = -1, y = size.y / 4, channel = -1;
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        for (int tx = size.x / 2; tx < size.x && x < 0; ++tx)
            if (graph.HitTestPane(tx, y, channel) && channel == 0)
                x = tx;
    }
    ASSERT_GE(x, 0) << "a point in the first channel's pane";
    const wxPoint at = canvas->ClientToScreen(wxPoint(x, y));
    // The pointer comes over the picture as a hand moves it, then clicks.
    apptest::PointAt(canvas);
    for (int step = 3; step >= 0; --step) {
        std::system(("xdotool mousemove " + std::to_string(at.x - step) + " " + std::to_string(at.y)).c_str());
        Pump(30);
    }
    ASSERT_TRUE(testsupport::XClicks({{at.x, at.y}}));
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        return graph.MarkerTable.Count[0] == 1;
    }, 3000)) << "the click adds a marker";
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        EXPECT_EQ(graph.MarkerTable.Position[0][0], frames) << "on the last frame";
    }
    const std::vector<uint8_t> stored = testsupport::ReadBytes(markers);
    int64_t position = -1;
    ASSERT_GE(stored.size(), 16u);
    std::memcpy(&position, stored.data() + 8, sizeof position);
    EXPECT_EQ(position, frames) << "the marker file holds it where it is shown";
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
