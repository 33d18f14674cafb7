// The view under the user's keys and pointer, given through the X server: held zoom keys and the
// marker cursor of the waveform display.
#include <cstdlib>
#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "AppGui.h"
#include "app/view/CPexamonView.h"
#include "app/view/CPexamonViewCanvas.h"
#include "platform/wave/WaveFormat.h"
#include "app/frame/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "support/WaveFiles.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {

// A file shown in the waveform display, the main window raised with the keyboard on the graph.
struct WaveformShown {
    WaveformShown()
    {
        const std::string file = session.Dir().File("tone.wav");
        std::vector<uint8_t> data(44100 * 4 * 2);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 7);
        testsupport::WriteWave(file, platform::MakePcmFormat(44100, 16, 2), data);
        started = session.Start(file);
        if (!started)
            return;
        wxCommandEvent wave(wxEVT_MENU, ID_WAVE_DISPLAY);
        View().ProcessEvent(wave);
        App().MainFrame()->Raise();
        Canvas()->SetFocus();
        Pump(200);
    }
    CPexamonView& View() { return *CPexamonApp::m_pView; }
    wxWindow* Canvas() { return View().GetCanvas(); }
    // The pointer to a point of the canvas, as the user moves it.
    void PointerTo(wxPoint p)
    {
        const wxPoint screen = Canvas()->ClientToScreen(p);
        sim.MouseMove(screen.x, screen.y);
        PumpUntil([&] { return wxGetMousePosition() == screen; }, 2000);
        Pump(50);
    }

    apptest::Session session;
    bool started = false;
    wxUIActionSimulator sim;
};

} // namespace

TEST(ViewInput, BothZoomKeysHeldApplyEachWithTheSameStep)
{
    WaveformShown shown;
    ASSERT_TRUE(shown.started);
    CDraw3DWave& g = shown.View().m_graph;
    ASSERT_GE(g.MaxRange, 51);
    g.WaveFitFlg = 0;
    g.WaveRange = 50;
    shown.PointerTo(wxPoint(10, 10));
    // Both pressed before the program looks: each key's handler finds both held.
    ASSERT_EQ(std::system("xdotool keydown Up Down"), 0);
    Pump(300);
    ASSERT_EQ(std::system("xdotool keyup Down Up"), 0);
    Pump(100);
    EXPECT_DOUBLE_EQ(g.WaveRange, 50.0) << "Up takes 0.5 away and Down gives it back";
    EXPECT_EQ(g.WaveFitFlg, 0);
}

TEST(ViewInput, TheMarkerCursorGoesWhenThePointerLeavesTheMarker)
{
    WaveformShown shown;
    ASSERT_TRUE(shown.started);
    CDraw3DWave& g = shown.View().m_graph;
    // A point on channel 1's time axis, in the middle of the window.
    const wxSize size = shown.Canvas()->GetClientSize();
    wxPoint on(size.x / 2, 0);
    int channel = -1, at = 0;
    for (; on.y < size.y; ++on.y) {
        POINT p{on.x, on.y};
        if (g.TimeAxisHit(p, channel, at) && channel == 0)
            break;
    }
    ASSERT_EQ(channel, 0);
    on.y += 5;
    const wxPoint off(on.x + 40, on.y);
    // The first moves after a file opens are not the user's.
    for (int i = 0; i < 4; ++i)
        shown.PointerTo(wxPoint(off.x + 10 * i, off.y));
    shown.PointerTo(on);
    shown.sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return g.MarkerTable.Count[0] == 1; }, 2000)) << "a click adds a marker";
    std::vector<bool> markerCursor;
    for (wxPoint p : {off, on, off}) {
        shown.PointerTo(p);
        markerCursor.push_back(shown.Canvas()->GetCursor().IsOk());
    }
    EXPECT_EQ(markerCursor, (std::vector<bool>{false, true, false}));
}
