// The spectrum cursor under the user's pointer: on octave bars it takes the band under the
// pointer, and a cursor placed in another display never stands outside a pane, on the window or
// on a printed page.
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/uiaction.h>

#include "AppGui.h"
#include "app/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/view/CPexamonView.h"
#include "app/view/CPexamonViewCanvas.h"
#include "display/GraphOutput.h"
#include "platform/gdi/CPrinterDC.h"
#include "platform/profile/Profile.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {

// A two-channel 1 kHz tone made by sox, shown in the spectrum display stored as octave bars.
struct OctaveBarsShown {
    OctaveBarsShown(int spector, int axis)
    {
        const std::string file = session.Dir().File("tone.wav");
        const std::string sox = "sox -D -q -n -r 44100 -c 2 -b 16 " + file + " synth 2 sine 1000 vol 0.5";
        if (std::system(sox.c_str()) != 0)
            return;
        platform::Profile& p = platform::Profile::Instance();
        p.SetKey(CPexamonApp::kProfileKey);
        p.WriteInt("Param", "Spector", spector);
        p.WriteInt("Param", "FFTMemFlag", axis);
        p.WriteInt("Parameter", "FFTFlg", 0);   // the waveform first
        started = session.Start(file);
        if (!started)
            return;
        App().MainFrame()->Raise();
        Pump(200);
    }
    CPexamonView& View() { return *CPexamonApp::m_pView; }
    CDraw3DWave& Graph() { return View().m_graph; }
    void Command(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        App().MainFrame()->GetEventHandler()->ProcessEvent(e);
        Pump(200);
    }
    // The pointer to a point of the canvas, as the user moves it.
    void PointerTo(int x, int y)
    {
        const wxPoint screen = View().GetCanvas()->ClientToScreen(wxPoint(x, y));
        sim.MouseMove(screen.x, screen.y);
        PumpUntil([&] { return wxGetMousePosition() == screen; }, 2000);
        Pump(50);
    }
    // The pointer moved along channel 1's pane, from its left to x (the first moves after a file
    // opens are not the user's).
    void PointerAcross(int x)
    {
        const CDraw3DWave& g = Graph();
        const int y = (g.PaneTop[0] + g.PaneBottom[0]) / 2;
        for (int i = 4; i >= 0; --i)
            PointerTo(x - 8 * i, y);
    }

    apptest::Session session;
    bool started = false;
    wxUIActionSimulator sim;
};

struct PrintedPage {
    wxImage image;
    int paneLeft[2], paneRight[2], paneTop[2], paneBottom[2];
    // Green dots (the cursor's colour on paper) that lie outside every pane.
    int GreenOutside() const
    {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); y++)
            for (int x = 0; x < image.GetWidth(); x++) {
                if (!(image.GetGreen(x, y) > 160 && image.GetRed(x, y) < 100 && image.GetBlue(x, y) < 100))
                    continue;
                bool inside = false;
                for (int p = 0; p < 2; ++p)
                    inside = inside || (x >= paneLeft[p] - 1 && x <= paneRight[p] + 1 && y >= paneTop[p] - 1 &&
                                        y <= paneBottom[p] + 1);
                n += !inside;
            }
        return n;
    }
    int Green() const
    {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); y++)
            for (int x = 0; x < image.GetWidth(); x++)
                n += image.GetGreen(x, y) > 160 && image.GetRed(x, y) < 100 && image.GetBlue(x, y) < 100;
        return n;
    }
};

// An A4 page at 72 dots per inch printed by the view into a PDF, rendered back, with the panes
// the page was drawn with.
PrintedPage Print(CPexamonView& view, const std::string& folder)
{
    PrintedPage page{};
    const std::string pdf = folder + "/page.pdf", png = folder + "/page";
    CPrinterDC* dc = nullptr;
    EXPECT_TRUE(CPrinterDC::CreatePdf(dc, pdf, 595, 842, 72));
    const GraphRectangle inside = GetPrintRect(GraphRectangle{0, 595, 0, 842}, MarginRect{567, 567, 567, 567}, 72, 72);
    EXPECT_EQ(view.OnPrint(dc, inside), 1);
    const CDraw3DWave& g = view.m_graph;
    for (int p = 0; p < 2; ++p) {
        page.paneLeft[p] = g.PaneLeft[p];
        page.paneRight[p] = g.PaneRight[p];
        page.paneTop[p] = g.PaneTop[p];
        page.paneBottom[p] = g.PaneBottom[p];
    }
    delete dc;
    EXPECT_EQ(std::system(("pdftoppm -r 72 -png -singlefile " + pdf + " " + png).c_str()), 0);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    page.image = wxImage(wxString::FromUTF8(png + ".png"));
    EXPECT_TRUE(page.image.IsOk());
    return page;
}

} // namespace

TEST(SpectrumCursor, OnOctaveBarsItReadsTheBandUnderThePointerAndStaysInItsPane)
{
    struct Case {
        int spector, axis;
    };
    // 1/3 octave over logarithmic Hz, 1/1 octave over note names.
    for (const Case k : {Case{2, 1}, Case{1, 2}}) {
        SCOPED_TRACE(testing::Message() << "octave kind " << k.spector << ", axis " << k.axis);
        OctaveBarsShown shown(k.spector, k.axis);
        ASSERT_TRUE(shown.started);
        CDraw3DWave& g = shown.Graph();

        // The pointer on the waveform's right half, then the spectrum: the sample under the
        // pointer is no bin, and no cursor stands right of the frame, on the window or on paper.
        shown.PointerAcross(g.PaneRight[0] - 20);
        ASSERT_TRUE(PumpUntil([&] { return g.CursorState == 2 && g.CursorIndex > 0; }, 2000));
        shown.Command(ID_FFT_DISPLAY);
        ASSERT_EQ(g.DisplayMode, 1);
        if (g.CursorDrawn || g.CursorIndex >= 0) {
            EXPECT_LE(g.CursorOldX, g.PaneRight[0]);
        }
        const PrintedPage before = Print(shown.View(), shown.session.Dir().Path());
        EXPECT_EQ(before.GreenOutside(), 0) << "a cursor line outside the panes";
        shown.View().DrawNow();

        // Over the 1000 Hz band, off its middle: the band's centre and level, the line on the bar.
        CDrawWave::OctaveBar band{};
        ASSERT_TRUE(g.OctaveBarAt(g.ChannelBuf1, 0, -1, CDrawWave::HzToNote(1000.0), band));
        ASSERT_GT(band.right - band.left, 6);
        shown.PointerAcross(band.right - 2);
        // The last move reaches the view when the program reads its events.
        PumpUntil([&] { return std::abs(g.CursorFreq - 1000.0) < 0.5 || g.CursorOldX == band.right - 2; }, 2000);
        EXPECT_NEAR(g.CursorFreq, 1000.0, 0.5);
        EXPECT_EQ(g.CursorDrawn, 1);
        EXPECT_EQ(g.CursorOldX, (band.left + band.right) / 2);
        EXPECT_EQ(g.CursorOldY, std::clamp(static_cast<int>(band.level * g.YScale[0] + g.YOffset[0] + 0.5),
                                           g.PaneTop[0], g.PaneBottom[0]));
        // On paper the cursor stands on the same band, inside the pane.
        const PrintedPage after = Print(shown.View(), shown.session.Dir().Path());
        EXPECT_GT(after.Green(), 100);
        EXPECT_EQ(after.GreenOutside(), 0);
    }
}
