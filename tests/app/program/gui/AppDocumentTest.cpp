// The whole program with its document: files named on the command line or dropped, the slider,
// the auto-stop request turned into the stop by the frame's timer, and the close while sound runs.
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

#include <wx/dnd.h>
#include <wx/statusbr.h>

#include "AppGui.h"
#include "app/view/CPexamonView.h"
#include "platform/wave/WaveFormat.h"
#include "app/frame/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/frame/CSliderBar.h"
#include "app/document/CPexamonDoc.h"
#include "support/MessageCapture.h"
#include "support/ScriptedWaveBackend.h"
#include "support/WaveFiles.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {

// The bytes climb by 13 and wrap at 256 (0, 13, ... 247, then 4), so the sound is neither silent
// nor constant.
std::vector<uint8_t> Ramp(size_t n)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 13);
    return b;
}

// Hands the command straight to the document, not through the frame, so a document must exist. The
// ASSERT here leaves only this helper; the tests check the resulting state themselves.
void DocCommand(int id)
{
    wxCommandEvent e(wxEVT_MENU, id);
    ASSERT_TRUE(CPexamonApp::m_pDoc->ProcessEvent(e));
}

TEST(AppDocument, AFileThatCannotBeOpenedIsToldAndTheProgramEndsWithoutAWindow)
{
    apptest::Session session;
    const std::string bad = session.Dir().File("bad.wav");
    FILE* f = std::fopen(bad.c_str(), "w");
    std::fputs("no sound here", f);
    std::fclose(f);
    // In place before the start, because the message is raised inside Start.
    testsupport::MessageCapture messages;
    EXPECT_FALSE(session.Start(bad)) << "the start-up fails, so the program ends";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"RIFF タグが見つかりませんでした。"});
    EXPECT_EQ(App().MainFrame(), nullptr);
    // wx may put off deleting a top-level window until idle time, so the loop has to run before
    // the list is checked. The result is not used: after a timeout the check below reports the
    // window.
    PumpUntil([] { return std::none_of(wxTopLevelWindows.begin(), wxTopLevelWindows.end(),
                                       [](wxWindow* w) { return dynamic_cast<CMainFrame*>(w) != nullptr; }); },
              5000);
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<CMainFrame*>(w), nullptr) << "no main window was left behind";
    EXPECT_EQ(CPexamonApp::m_pDoc, nullptr) << "no empty document takes the file's place";
    EXPECT_EQ(CPexamonApp::m_pView, nullptr);
}

TEST(AppDocument, NamedAndDroppedFilesOpenAndTheSliderMovesThePosition)
{
    apptest::Session session;
    // 16-bit stereo makes 4 bytes a frame and 176400 bytes a second, so the first file lasts 1 s
    // and the second 2 s.
    const WAVEFORMATEX format = platform::MakePcmFormat(44100, 16, 2);
    const std::string a = session.Dir().File("a.wav"), b = session.Dir().File("b.wav");
    testsupport::WriteWave(a, format, Ramp(44100 * 4));
    testsupport::WriteWave(b, format, Ramp(44100 * 8));
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start(a));
    CPexamonDoc* doc = CPexamonApp::m_pDoc;
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_CurrentPath, a);
    EXPECT_EQ(doc->m_bLoaded, 1);
    CMainFrame* frame = App().MainFrame();
    CSliderBar* bar = frame->m_wndSliderBar;
    EXPECT_EQ(bar->m_pDoc, doc);
    // The slider's range is in bytes of sound, not in frames or seconds: 176400 here.
    EXPECT_EQ(bar->m_wndSlider->m_nScaledMax, 44100 * 4);

    auto* drop = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(drop, nullptr);
    wxArrayString files;
    files.Add(wxString::FromUTF8(b));
    EXPECT_TRUE(drop->OnDropFiles(10, 10, files));
    Pump(50);
    EXPECT_EQ(doc->m_CurrentPath, b);
    EXPECT_EQ(bar->m_wndSlider->m_nScaledMax, 44100 * 8);
    // Entry 0 is the most recent file, so a dropped file enters the history like any other that is
    // opened.
    EXPECT_EQ(App().DocManager()->GetFileHistory()->GetHistoryFile(0).utf8_string(), b);

    // A thumb dragged half-way: the position follows, rounded to whole frames, and is shown.
    bar->m_wndSlider->SetValue(44100 * 4 + 3);
    // 176403 is no multiple of the 4-byte frame, so it goes down to 176400, which is 1.00 s.
    bar->OnHScroll(CSliderBar::SB_THUMBTRACK, bar->m_wndSlider);
    EXPECT_EQ(doc->m_Wave.m_Position, 44100 * 4);
    EXPECT_EQ(frame->m_wndStatusBar->GetStatusText(0), "Position : 1.00 sec");
    // From another control nothing moves.
    bar->m_wndSlider->SetValue(8);
    // The second argument names the sender. The slider already stands at 8, so a call wrongly
    // accepted would show up as a changed position.
    bar->OnHScroll(CSliderBar::SB_THUMBTRACK, frame);
    EXPECT_EQ(doc->m_Wave.m_Position, 44100 * 4);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(AppDocument, TheTimerStopsARecordingWhoseSilenceRaisedTheRequest)
{
    // Declared before the session so that it is destroyed after it: the program's shutdown in the
    // session's destructor still finds the backend there.
    testsupport::ScriptedWaveBackend backend;
    apptest::Session session;
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    CPexamonDoc* doc = CPexamonApp::m_pDoc;
    // Keeps the recording inside the session's own folder; it has to be set before the record
    // command.
    doc->m_Rec.TempFileName = session.Dir().File("temp.wav");
    // Not recording: a request stays unanswered.
    doc->m_Wave.m_StopRequest = 1;
    Pump(120);
    EXPECT_EQ(doc->m_Wave.m_StopRequest, 1);
    // Cleared by hand, since a request left standing would be answered as soon as the recording
    // runs.
    doc->m_Wave.m_StopRequest = 0;

    DocCommand(ID_RECORD);
    ASSERT_EQ(doc->m_Wave.m_Recording, 1);
    // One whole buffer of zero bytes gives the recording some data before it is stopped.
    backend.Input()->Capture(std::vector<uint8_t>(doc->m_Wave.m_BufferBytes, 0));
    Pump(50);
    // The answer is queued before the request is raised, because the save question comes up while
    // the loop below runs.
    messages.answers = {platform::IDNO};
    // The test sets the flag itself, so what is checked is the timer's answer to a request and not
    // how silence is detected.
    doc->m_Wave.m_StopRequest = 1;
    EXPECT_TRUE(PumpUntil([&] { return doc->m_Wave.m_Recording == 0; }, 1000));
    EXPECT_EQ(doc->m_Wave.m_StopRequest, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"WAVE ﾌｧｲﾙ は保存されていません。\n保存しますか？"});
    // Answering no gives the recording up, so the document no longer counts as modified and
    // closing has nothing to ask.
    EXPECT_FALSE(doc->IsModified());
}

TEST(AppDocument, ClosingWhileMonitoringStopsTheSoundFirst)
{
    testsupport::ScriptedWaveBackend backend;
    apptest::Session session;
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    DocCommand(ID_MONITOR);
    ASSERT_EQ(CPexamonApp::m_pDoc->m_Wave.m_Monitoring, 1);
    // Shows that the device was open, without which the null check after the close would prove
    // nothing.
    ASSERT_NE(backend.Input(), nullptr);
    // The unforced close may be refused, so the wait below also shows that running sound does not
    // hold the window open.
    App().MainFrame()->Close(false);
    EXPECT_TRUE(PumpUntil([] { return App().MainFrame() == nullptr; }, 5000));
    EXPECT_EQ(backend.Input(), nullptr) << "the device was closed";
    EXPECT_TRUE(messages.messages.empty()) << "monitoring leaves nothing to save";
}

} // namespace
