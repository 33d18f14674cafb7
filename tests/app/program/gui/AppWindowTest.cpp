// The main window as a user sees it: its title names the document shown, whatever brought it
// (the command line, the open command, a save under a new name), and the keys
// of the position slider move the play position, the knob and the picture together.
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>

#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "AppGui.h"
#include "app/view/CPexamonView.h"
#include "platform/ui/FileDialog.h"
#include "platform/wave/WaveFormat.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CSliderBar.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "support/MessageCapture.h"
#include "support/PicturePixels.h"
#include "support/WaveFiles.h"
#include "support/XInput.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {

// Each frame is 4 bytes, low byte first, and a second is 44100 * 4 = 176400 bytes. ToneThenSilence
// builds its offsets on that layout.
const WAVEFORMATEX kFormat = platform::MakePcmFormat(44100, 16, 2);

// A loud 1 kHz tone for the first second, silence for the rest.
std::vector<uint8_t> ToneThenSilence(int seconds)
{
    // Zero bytes are silence in 16-bit PCM. The loop below fills 44100 whole frames whatever the
    // length, so seconds must be at least 1.
    std::vector<uint8_t> data(static_cast<size_t>(kFormat.nAvgBytesPerSec) * seconds, 0);
    for (int i = 0; i < 44100; ++i) {
        const auto v = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 1000 * i / 44100.0));
        for (int c = 0; c < 2; ++c) {
            // Channel c of frame i starts at byte 4 * i + 2 * c: frame 10, second channel, takes
            // bytes 42 and 43.
            data[4 * i + 2 * c] = static_cast<uint8_t>(v & 0xFF);
            data[4 * i + 2 * c + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        }
    }
    return data;
}

std::string Title()
{
    return App().MainFrame()->GetTitle().utf8_string();
}

// The title the window manager would show, as the X server has it.
bool TitleShown(const std::string& title)
{
    // Polls for up to 3 s, since a title set in this process reaches the X server only later.
    // Title() alone would miss a title that never gets there.
    return PumpUntil([&] { return testsupport::XWindowTitled(title); }, 3000);
}

std::vector<uint32_t> Picture()
{
    // The lock is held until the pixels have been taken out, so a drawing that takes the same lock
    // cannot change the surface halfway.
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    return testsupport::PicturePixels(CPexamonApp::m_pView->m_Picture.Surface()).pixels;
}

TEST(AppWindow, TheTitleNamesTheDocumentAfterTheStartAnOpenAndASaveAs)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    const std::string a = session.Dir().File("a.wav"), b = session.Dir().File("b.wav"),
                      saved = session.Dir().File("Documents/saved copy.wav");
    testsupport::WriteWave(a, kFormat, ToneThenSilence(1));
    testsupport::WriteWave(b, kFormat, ToneThenSilence(2));
    ASSERT_TRUE(session.Start(a));
    EXPECT_EQ(Title(), "a.wav - Pexamon");
    EXPECT_TRUE(TitleShown("a.wav - Pexamon"));

    // One presenter serves both dialogs: an open request gets b, any other gets the save target.
    // It holds both strings by reference, so the previous presenter goes back while they still
    // live.
    auto previous = platform::SetFileDialogPresenter([&](const platform::FileDialogRequest& r) {
        return std::optional<std::string>(r.open ? b : saved);
    });
    apptest::PointAt(App().MainFrame());
    ASSERT_TRUE(testsupport::XKeys("ctrl+o"));
    // The path marks the end of the open. The title is then read without another wait, so it has
    // to be up to date as soon as the path is.
    ASSERT_TRUE(PumpUntil([&] { return CPexamonApp::m_pDoc->m_CurrentPath == b; }, 3000));
    EXPECT_EQ(Title(), "b.wav - Pexamon");
    EXPECT_TRUE(TitleShown("b.wav - Pexamon"));

    wxToolBar* tools = App().MainFrame()->m_wndToolBar;
    ASSERT_TRUE(testsupport::XClicks({apptest::ToolCentre(tools, ID_FILE_SAVE_AS)}));
    ASSERT_TRUE(PumpUntil([&] { return CPexamonApp::m_pDoc->m_CurrentPath == saved; }, 3000));
    EXPECT_EQ(Title(), "saved copy.wav - Pexamon");
    EXPECT_TRUE(TitleShown("saved copy.wav - Pexamon"));
    platform::SetFileDialogPresenter(previous);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(AppWindow, HomeAndEndOnTheSliderMoveThePositionTheKnobAndThePicture)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    const std::string file = session.Dir().File("tone.wav");
    testsupport::WriteWave(file, kFormat, ToneThenSilence(4));
    ASSERT_TRUE(session.Start(file));
    CMainFrame* frame = App().MainFrame();
    frame->SetSize(40, 40, 1000, 640);
    // The command goes straight to the view. ProcessEvent returns true only when a handler took
    // it, so a missing handler stops the test here.
    wxCommandEvent wave(wxEVT_MENU, ID_WAVE_DISPLAY);
    ASSERT_TRUE(CPexamonApp::m_pView->ProcessEvent(wave));
    CPexamonDoc* doc = CPexamonApp::m_pDoc;
    CSliderCtrl2* slider = frame->m_wndSliderBar->m_wndSlider;
    // Two seconds in: the silence is shown.
    doc->m_Wave.SetPosition(2 * kFormat.nAvgBytesPerSec);
    // The position was set on the wave directly, so the slider is brought to the same 352800 bytes
    // by hand. Both then start away from 0 and from the end.
    slider->SetPos(doc->m_Wave.m_Position);
    CPexamonApp::m_pView->DrawNow();
    Pump(100);
    const std::vector<uint32_t> silence = Picture();

    slider->SetFocus();
    apptest::PointAt(slider);
    // Key presses go to the focused window, and the focus may arrive only after some events have
    // run.
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == slider; }, 2000));
    struct Case {
        const char* key;
        int64_t position;
    };
    // End means the full data length, 4 * 176400 = 705600 bytes, not the start of the last frame.
    const int64_t end = doc->m_Wave.m_DataLength;
    std::vector<uint32_t> before = silence;
    // The second Home starts from the far end, so it shows that the way back works too. Each step
    // is compared with the picture before it: silence, tone, end, tone.
    for (const Case& k : {Case{"Home", 0}, Case{"End", end}, Case{"Home", 0}}) {
        ASSERT_TRUE(testsupport::XKeys(k.key));
        EXPECT_TRUE(PumpUntil([&] { return slider->GetPos() == k.position; }, 3000)) << k.key;
        Pump(100);
        EXPECT_EQ(doc->m_Wave.m_Position, k.position) << k.key;
        const std::vector<uint32_t> shown = Picture();
        // The picture left by the key alone is compared with a forced redraw at the same position.
        // If the key had moved only the slider, the two would differ.
        CPexamonApp::m_pView->DrawNow();
        EXPECT_TRUE(shown == Picture()) << k.key << ": the picture is the one of the new position";
        EXPECT_FALSE(shown == before) << k.key << ": the picture changed";
        before = shown;
    }
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace

TEST(AppWindow, ReachingForACommandLeavesTheIdleMessageNotTheLastPlayStatus)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    const std::string a = session.Dir().File("a.wav"), b = session.Dir().File("b.wav");
    testsupport::WriteWave(a, kFormat, ToneThenSilence(3));
    testsupport::WriteWave(b, kFormat, ToneThenSilence(1));
    ASSERT_TRUE(session.Start(a));
    CMainFrame* frame = App().MainFrame();
    auto line = [frame] { return frame->m_wndStatusBar->GetStatusText(0).utf8_string(); };
    // What a stopped playback leaves on the line.
    CPexamonApp::m_pDoc->m_Wave.ShowPlayStatus(false);
    const std::string played = line();
    // rfind with position 0 looks only at the start of the text, so this is a prefix check. It
    // proves that the old play status was on the line, without which the last check would show
    // nothing.
    ASSERT_EQ(played.rfind("残り再生時間", 0), 0u) << played;

    auto previous = platform::SetFileDialogPresenter([&](const platform::FileDialogRequest&) {
        return std::optional<std::string>(b);
    });
    wxToolBar* tools = frame->m_wndToolBar;
    // A real click leaves the pointer resting on the tool, which the move to the picture below
    // then has to leave.
    ASSERT_TRUE(testsupport::XClicks({apptest::ToolCentre(tools, ID_FILE_OPEN)}));
    ASSERT_TRUE(PumpUntil([&] { return CPexamonApp::m_pDoc->m_CurrentPath == b; }, 3000));
    platform::SetFileDialogPresenter(previous);
    // The pointer leaves the tool for the picture.
    wxUIActionSimulator sim;
    const testsupport::ScreenPoint view = apptest::CentreOf(CPexamonApp::m_pView->GetFrame());
    sim.MouseMove(view.x, view.y);
    // The line must become exactly the idle text. Merely losing the play status is not enough.
    EXPECT_TRUE(PumpUntil([&] { return line() == "レディ"; }, 3000)) << line();
    EXPECT_TRUE(messages.messages.empty());
}

TEST(AppWindow, TheWaveletBandLabelsStandWholeAtTheDefaultWindowSize)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    const std::string file = session.Dir().File("tone.wav");
    testsupport::WriteWave(file, kFormat, ToneThenSilence(2));
    ASSERT_TRUE(session.Start(file));
    CMainFrame* frame = App().MainFrame();
    // The row heights checked below depend on the window size, so another size would make the
    // result say nothing about the default one.
    ASSERT_EQ(frame->GetSize(), wxSize(1100, 720)) << "the first start's size";
    ASSERT_TRUE(testsupport::XClicks({apptest::ToolCentre(frame->m_wndToolBar, ID_WAVELET_DISPLAY)}));
    CDraw3DWave& g = CPexamonApp::m_pView->Graph();
    // Waits for the analysis as well as the mode, so that the rows measured below belong to a
    // finished wavelet picture.
    ASSERT_TRUE(PumpUntil([&] { return g.DisplayMode == 2 && g.Analysed; }, 3000));
    CPexamonApp::m_pView->DrawNow();
    Pump(100);
    // Each level's two lines ("11K - " over "22KHz") lie above the next row's first line, so the
    // box of neither covers the other.
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    int first = 0, last = 0;
    g.ShownLevels(first, last);
    // One more than the number of levels from first to last: levels 1 to 12 would give 13 rows,
    // and the loop would compare rows 1 and 2 up to 11 and 12. Row 0 is left out.
    const int rows = last - first + 2;
    // Keeps the loop from passing with nothing to compare: 11 rows already give nine pairs.
    ASSERT_GT(rows, 10);
    for (int k = 1; k + 1 < rows; ++k)
        EXPECT_LE(g.RowTop[k] + 2 * g.CharHeight, g.RowTop[k + 1]) << "row " << k << ", text height " << g.CharHeight;
    EXPECT_TRUE(messages.messages.empty());
}
