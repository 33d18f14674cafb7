// The main program's start-up and shut-down, its stored window place and its own commands.
#include <filesystem>
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/evtloop.h>
#include <wx/time.h>
#include <wx/uiaction.h>

#include "AppGui.h"
#include "platform/profile/Profile.h"
#include "platform/shell/StartProgram.h"
#include "app/frame/CMainFrame.h"
#include "app/pages/CPexmonSheet.h"
#include "app/document/CPexamonDoc.h"
#include "app/CommandIds.h"
#include "app/frame/CSliderBar.h"
#include "platform/ui/FileDialog.h"
#include "platform/wave/WaveFormat.h"
#include "support/MessageCapture.h"
#include "support/WaveFiles.h"
#include "support/WhenShown.h"
#include "app/dialogs/CAsciiSaveDlg.h"
#include "app/dialogs/CAutoBlankDlg.h"
#include "app/dialogs/CDividDlg.h"
#include "app/dialogs/CFileInfoDlg.h"
#include "app/dialogs/CMarginDlg.h"
#include "app/dialogs/CSelectSoundCardDlg.h"
#include "app/dialogs/CTimeMarkerDlg.h"
#include "app/dialogs/CWaveletFilterDlg.h"
#include "app/view/CPexamonView.h"

using apptest::App;
using apptest::Pump;

namespace {

// Answers the device dialog and remembers what it was shown.
struct DeviceDialog {
    // The chooser takes the place of the real dialog for as long as this object lives. It has to
    // be made before session.Start() when the start-up question itself is to be counted.
    DeviceDialog()
    {
        App().m_soundCardChooser = [this](const CPexamonApp::SoundCardChoice& c) -> std::optional<std::pair<int, int>> {
            ++shown;
            seen = c;
            return answer;
        };
    }
    // The chooser holds a pointer to this object, so it must go when the object does. There is one
    // slot in the application: of two DeviceDialogs alive together, the first destroyed would
    // empty it for the other.
    ~DeviceDialog() { App().m_soundCardChooser = nullptr; }
    int shown = 0;
    // Holds the choice offered by the latest call only; an earlier one is overwritten.
    CPexamonApp::SoundCardChoice seen;
    // Left empty, it answers as a cancelled dialog does. It is read at the time of the call, so a
    // test may change it between two commands.
    std::optional<std::pair<int, int>> answer;
};

// Hands the command straight to the main window's handler, without menu or pointer. The call is
// synchronous: what the handler does directly is done on return. Whether anything handled the
// event is not reported, so a test has to look at the effects.
void Command(int id)
{
    wxCommandEvent e(wxEVT_MENU, id);
    App().MainFrame()->GetEventHandler()->ProcessEvent(e);
}

TEST(AppStart, FirstStartShowsTheWindowWithoutTheDeviceDialogAndDefaultMargins)
{
    apptest::Session session;
    DeviceDialog devices;
    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    EXPECT_EQ(devices.shown, 0);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(platform::Profile::Instance().FilePath(), session.ProfileFile());
    EXPECT_EQ(App().m_rcMargin.left, 567);
    EXPECT_EQ(App().m_rcMargin.top, 567);
    EXPECT_EQ(App().m_rcMargin.right, 567);
    EXPECT_EQ(App().m_rcMargin.bottom, 567);
    EXPECT_EQ(App().m_strDataDir, session.Dir().File("Documents"));
    EXPECT_EQ(App().m_strDefaultFile, session.Dir().File("Documents/test.wav"));

    CMainFrame* frame = App().MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_GE(frame->FFTSpeed(), 1);
    EXPECT_TRUE(frame->m_timer.IsRunning());
    EXPECT_EQ(frame->m_timer.GetInterval(), 50);
    EXPECT_EQ(frame->m_wndStatusBar->GetFieldsCount(), 5);
    EXPECT_EQ(frame->m_wndToolBar->GetId(), AFX_IDW_TOOLBAR);
    EXPECT_EQ(frame->m_wndStatusBar->GetId(), AFX_IDW_STATUS_BAR);
    EXPECT_NE(frame->m_wndToolBar->FindById(ID_FFT_DISPLAY), nullptr);
    EXPECT_NE(frame->m_wndToolBar->FindById(ID_CONTEXT_HELP), nullptr);
    // The slider bar sits at the foot of the window, the full width.
    wxRect bar = frame->m_wndSliderBar->GetRect();
    // GetBottom() is the last row inside the rectangle, hence the added one: a bar at y 560 with
    // height 40 has its bottom at 599, and fits a client area 600 high.
    EXPECT_EQ(bar.GetBottom() + 1, frame->GetClientSize().y);
    EXPECT_EQ(bar.width, frame->GetClientSize().x);
    EXPECT_NE(App().DocManager()->GetCurrentDocument(), nullptr) << "an empty document";
}

TEST(AppStart, TheDeviceDialogComesOnlyAfterItWasConfirmedWithNothingChosen)
{
    apptest::Session session;
    {
        // This scope ends before the second DeviceDialog is made, so that its destructor cannot
        // take away the second one's chooser.
        DeviceDialog devices;
        ASSERT_TRUE(session.Start());
        // Set only after the start. The count of 1 below covers start and command together, so it
        // also shows that the first start asked nothing.
        devices.answer = std::make_pair(-1, -1);
        Command(ID_SELECT_SOUND_CARD);
        ASSERT_EQ(devices.shown, 1);
        EXPECT_EQ(devices.seen.output, 0) << "the command preselects what is stored";
        session.Stop();
    }
    // The default of 99 is neither -1 nor 0, so a key that was never written cannot pass for a
    // stored choice.
    EXPECT_EQ(platform::Profile::Instance().GetInt("SoundCard", "DevIdNo1", 99), -1);
    EXPECT_EQ(platform::Profile::Instance().GetInt("SoundCard", "DevIdNo2", 99), -1);
    DeviceDialog devices;
    // Must be set before Start(), because this time the question comes during the start, triggered
    // by the two stored -1 values.
    devices.answer = std::make_pair(0, 0);
    ASSERT_TRUE(session.Start());
    ASSERT_EQ(devices.shown, 1) << "both stored choices are -1";
    EXPECT_EQ(devices.seen.output, 0);
    EXPECT_EQ(devices.seen.input, 0);
    EXPECT_EQ(platform::Profile::Instance().GetInt("SoundCard", "DevIdNo1", 99), 0);
    session.Stop();
    // Once something is chosen the start-up asks no more; a cancelled command writes nothing.
    devices.answer.reset();
    ASSERT_TRUE(session.Start());
    // The count is still the 1 of the start before: the stored 0 was enough to keep the dialog
    // away.
    EXPECT_EQ(devices.shown, 1);
    Command(ID_SELECT_SOUND_CARD);
    EXPECT_EQ(devices.shown, 2);
    EXPECT_EQ(platform::Profile::Instance().GetInt("SoundCard", "DevIdNo2", 99), 0);
}

TEST(AppStart, WindowPlaceAndRecentFilesComeBackAtTheNextStart)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    App().MainFrame()->SetSize(120, 80, 900, 600);
    Pump(200);
    // The place is read back after the pump rather than taken from the SetSize call, since a
    // window manager may put the window elsewhere than asked. The stored values are compared with
    // where it really stands.
    wxRect placed = App().MainFrame()->GetRect();
    App().DocManager()->AddFileToHistory("/tmp/older.wav");
    // The history puts the file added last in front, so this one becomes File1 and the older one
    // moves to File2.
    App().DocManager()->AddFileToHistory("/tmp/newer.wav");
    session.Stop();
    auto& p = platform::Profile::Instance();
    EXPECT_EQ(p.GetInt("WinPos", "x", -1), placed.x);
    // With the window exactly where it was asked for, x is 120 and the width 900, so the value
    // stored under this key is 1020.
    EXPECT_EQ(p.GetInt("WinPos", "width", -1), placed.x + placed.width) << "the right edge, not the width";
    EXPECT_EQ(p.GetString("Recent File List", "File1", ""), "/tmp/newer.wav");
    EXPECT_EQ(p.GetString("Recent File List", "File2", ""), "/tmp/older.wav");

    ASSERT_TRUE(session.Start());
    EXPECT_EQ(App().MainFrame()->GetSize(), placed.GetSize());
    wxFileHistory* history = App().DocManager()->GetFileHistory();
    ASSERT_EQ(history->GetCount(), 2u);
    EXPECT_EQ(history->GetHistoryFile(0), "/tmp/newer.wav");
    EXPECT_EQ(history->GetMaxFiles(), 10u);
    EXPECT_EQ(history->GetBaseId(), ID_FILE_MRU_FILE1);
}

// The file chosen last is where the open dialog starts at the next start, with the blanks that
// end its folder's name or its own.
TEST(AppStart, TheOpenDialogStartsAtTheFileChosenLastBlanksAndAll)
{
    // One name ends in spaces and the other in tabs, each in both the folder and the file, so
    // trimming either part would show.
    for (const char* name : {"rec /take ", "rec\t/take\t"}) {
        SCOPED_TRACE(name);
        apptest::Session session;
        const std::string file = session.Dir().File(std::string("Documents/") + name);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        // 16 bits in two channels make 4 bytes a frame, so 44100 * 4 zero bytes are one second of
        // silence.
        testsupport::WriteWave(file, platform::MakePcmFormat(44100, 16, 2), std::vector<uint8_t>(44100 * 4));
        platform::FileDialogRequest offered;
        auto previous = platform::SetFileDialogPresenter([&](const platform::FileDialogRequest& r) {
            // Each request overwrites the last, so after the second start this holds what that
            // start's open dialog was offered, not the first one's.
            offered = r;
            return std::optional<std::string>(file);
        });
        ASSERT_TRUE(session.Start());
        ASSERT_TRUE(apptest::ChooseFromMenu('f', 'o', ID_FILE_OPEN));
        ASSERT_EQ(CPexamonApp::m_pDoc->m_CurrentPath, file);
        session.Stop();

        ASSERT_TRUE(session.Start());
        ASSERT_TRUE(apptest::ChooseFromMenu('f', 'o', ID_FILE_OPEN));
        EXPECT_EQ(offered.folder + "/" + offered.fileName, file);
        session.Stop();
        // The presenter refers to variables of this loop pass, so the previous one is put back
        // before they go out of scope.
        platform::SetFileDialogPresenter(previous);
    }
}

TEST(AppCommands, LevelCommandsStartTheMixerBesideTheProgram)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    std::vector<std::pair<std::string, std::vector<std::string>>> started;
    auto previous = platform::SetProgramStarter([&](const std::string& path, const std::vector<std::string>& args) {
        started.emplace_back(path, args);
        return false;   // a missing program: nothing is shown
    });
    testsupport::MessageCapture messages;
    Command(ID_RECORD_LEVEL);
    Command(ID_PLAY_LEVEL);
    // Put back before the assertions: a failing ASSERT leaves the function at once, and the
    // starter refers to the local list.
    platform::SetProgramStarter(previous);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].first, platform::ExecutableFolder() + "/Kestralume");
    EXPECT_EQ(started[0].second, std::vector<std::string>{"-r"});
    // The play level command passes no argument at all; only the record level command adds one.
    EXPECT_TRUE(started[1].second.empty());
    EXPECT_TRUE(messages.messages.empty());
}

TEST(AppCommands, HelpOpensTheTopicOfWhatItIsAskedOn)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    std::vector<unsigned> topics;
    App().m_helpShower = [&](unsigned t) { topics.push_back(t); };
    CMainFrame* frame = App().MainFrame();
    Command(ID_HELP);             // F1 over the main window
    Command(ID_HELP_INDEX);       // the contents command
    // Context help clicked on the spectrum display's button, then on the status bar.
    wxToolBar* bar = frame->m_wndToolBar;
    // The help event below names the tool bar but no button. The enter event goes first to tell
    // which tool the pointer is on, with the tool's id in its integer.
    wxCommandEvent enter(wxEVT_TOOL_ENTER, bar->GetId());
    enter.SetInt(ID_FFT_DISPLAY);
    enter.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(enter);
    wxHelpEvent onTool(wxEVT_HELP, bar->GetId(), wxDefaultPosition);
    onTool.SetEventObject(frame->m_wndToolBar);
    frame->m_wndToolBar->GetEventHandler()->ProcessEvent(onTool);
    wxHelpEvent onStatus(wxEVT_HELP, frame->m_wndStatusBar->GetId(), wxDefaultPosition);
    frame->m_wndStatusBar->GetEventHandler()->ProcessEvent(onStatus);
    App().m_helpShower = nullptr;
    // In order of asking: F1 and the contents command both give 4, the spectrum button 100 and the
    // status bar 96.
    EXPECT_EQ(topics, (std::vector<unsigned>{4, 4, 100, 96}));
}

TEST(AppCommands, F1InTheSettingsOpensTheTopicOfThePageShown)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    std::vector<unsigned> topics;
    App().m_helpShower = [&](unsigned t) { topics.push_back(t); };
    // Must be in place before the settings command is sent: the sheet is modal, so the test
    // function itself stands still while it is open, and only this callback can act on it.
    testsupport::WhenShown<CPexmonSheet> settings([&](CPexmonSheet& sheet) {
        // The sheet's own loop runs: its events are handled as they come.
        auto pump = [](int ms) {
            wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            for (auto end = wxGetLocalTimeMillis() + ms; wxGetLocalTimeMillis() < end; wxMilliSleep(2))
                while (loop->Pending())
                    loop->Dispatch();
        };
        pump(200);
        wxUIActionSimulator sim;
        const wxRect r = sheet.GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        // Each page differs from the one before it, so every step really changes the selection.
        // The topics expected below follow the same order: 7 gives 136, 5 gives 132 and 0 gives
        // 122.
        for (int page : {7, 5, 0}) {   // colour, recording, spectrum
            sheet.GetBookCtrl()->SetSelection(page);
            pump(100);
            sim.Char(WXK_F1);
            pump(100);
        }
        // Ends the modal loop, without which the ProcessEvent call that opened the sheet would not
        // return.
        sheet.EndModal(wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, ID_SETTINGS);
    CPexamonApp::m_pDoc->ProcessEvent(e);
    App().m_helpShower = nullptr;
    EXPECT_EQ(settings.shown, 1);
    EXPECT_EQ(topics, (std::vector<unsigned>{136, 132, 122}));
}

TEST(AppCommands, AMissingHelpBookShowsNothingAndSaysNothing)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    testsupport::MessageCapture messages;
    App().m_strHelpBook = session.Dir().File("no/Pexamon.hhp");
    EXPECT_FALSE(App().ShowHelpTopic(100));
    // The application object outlives the session, so the path is emptied again for the tests that
    // follow.
    App().m_strHelpBook.clear();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(App().HelpWindow(), nullptr);
}

namespace {

// Runs the loop that is running now (a dialog's own) until done() holds or ms have passed.
bool PumpInside(const std::function<bool()>& done, int ms)
{
    // Dispatch() waits when nothing is queued, so it is called only while events are pending;
    // otherwise the time limit could be overrun. A condition that is always false turns the
    // function into a plain wait of ms.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    for (auto end = wxGetLocalTimeMillis() + ms; !done() && wxGetLocalTimeMillis() < end; wxMilliSleep(2)) {
        while (loop->Pending())
            loop->Dispatch();
        // Dispatching alone sends no idle events. Work done in idle time, such as the grab watch
        // of the settings test below, depends on this call.
        loop->ProcessIdle();
    }
    // Asked once more, so a condition met just as the time ran out still counts.
    return done();
}

// A real F1 on the dialog: the pointer over it (the keys go where it is), then the key.
void PressF1On(wxWindow& dialog)
{
    dialog.Raise();
    PumpInside([] { return false; }, 100);
    wxUIActionSimulator sim;
    const wxRect r = dialog.GetScreenRect();
    // Near the top edge, in the middle across: a dialog at (100, 200) that is 400 wide gets the
    // pointer at (300, 210).
    sim.MouseMove(r.x + r.width / 2, r.y + 10);
    PumpInside([] { return false; }, 50);
    sim.Char(WXK_F1);
}

} // namespace

TEST(AppCommands, F1InEachOfTheSmallDialogsOpensTheContents)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    std::vector<unsigned> topics;
    App().m_helpShower = [&](unsigned t) { topics.push_back(t); };
    std::vector<std::string> unanswered;
    // Every dialog of the program's own the same way: F1 from inside its modal loop.
    testsupport::WhenShown<wxDialog> f1([&](wxDialog& d) {
        // The time-marker dialog further down is shown while this hook is still alive. It is
        // modeless, and EndModal() is only for a dialog running modally.
        if (!d.IsModal())
            return;
        const size_t before = topics.size();
        PressF1On(d);
        // A dialog that does not answer is noted by name instead of stopping the test, so it is
        // still closed below and the remaining ones get their turn.
        if (!PumpInside([&] { return topics.size() > before; }, 5000))
            unanswered.push_back(d.GetName().utf8_string());
        d.EndModal(wxID_CANCEL);
    });
    Command(ID_APP_ABOUT);
    { CWaveletFilterDlg d; d.DoModal(); }
    { CFileInfoDlg d; d.DoModal(); }
    { CDividDlg d; d.DoModal(); }
    { CAsciiSaveDlg d; d.m_nSamplingRate = 44100; d.DoModal(); }
    { CAutoBlankDlg d; d.DoModal(); }
    { CSelectSoundCardDlg d; d.DoModal(); }
    { CMarginDlg d; d.DoModal(); }
    // The about box and the seven dialogs constructed above. The count is taken before the
    // modeless one is shown.
    EXPECT_EQ(f1.shown, 8);
    EXPECT_EQ(unanswered, std::vector<std::string>{});
    // The modeless time-marker dialog the same, while the main window goes on.
    auto* markers = new CTimeMarkerDlg(App().MainFrame(), CPexamonApp::m_pView);
    markers->Show();
    apptest::PumpUntil([&] { return markers->IsShownOnScreen(); }, 5000);
    const size_t before = topics.size();
    PressF1On(*markers);
    EXPECT_TRUE(apptest::PumpUntil([&] { return topics.size() > before; }, 5000)) << "IDD_TIME_MARKER";
    // A top-level window is not deleted at once by Destroy() but queued for it; the pump that
    // follows gives the program the time to do so.
    markers->Destroy();
    Pump(50);
    App().m_helpShower = nullptr;
    // Their contexts are none of the map's, so each opens the contents.
    EXPECT_EQ(topics, std::vector<unsigned>(9, 4));
    // A dialog's context is 0x20000 plus a number of its own, here 131072 + 155 = 131227. A name
    // without such a number, like the default one wxDialog gives, yields no value.
    EXPECT_EQ(CPexamonApp::DialogHelpContext("IDD_DIVID"), 0x20000ul + 155);
    EXPECT_EQ(CPexamonApp::DialogHelpContext("IDD_ABOUTBOX"), 0x20000ul + 100);
    EXPECT_EQ(CPexamonApp::DialogHelpContext("dialog"), std::nullopt);
}

TEST(AppCommands, HelpOpenedFromTheSettingsStandsBesideTheSheetWhichStillAnswers)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    App().m_strHelpBook = std::string(PEXAMON_SOURCE_DIR) + "/resources/pexamon/help/Pexamon.hhp";
    // A help window that held a grab would take every input until it closed: one seen holding
    // it is closed at once, so that the test goes on and tells.
    bool grabbed = false;
    // Kept in a named variable because Unbind() finds a function object by its identity; a second
    // lambda with the same text would not match.
    auto watch = [&](wxIdleEvent& e) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* tlw = dynamic_cast<wxTopLevelWindow*>(w); tlw && tlw->IsGrabbed()) {
                grabbed = true;
                tlw->Close(true);
            }
        // Lets the other idle handlers have the event too.
        e.Skip();
    };
    wxTheApp->Bind(wxEVT_IDLE, watch);
    // The callback only records what it saw, and the checks come after the sheet has closed.
    // Leaving the callback early would leave the modal sheet open and the test waiting.
    bool helpShown = false, sheetAnswered = false, helpUsable = false;
    wxString helpTitle;
    testsupport::WhenShown<CPexmonSheet> settings([&](CPexmonSheet& sheet) {
        sheet.GetBookCtrl()->SetSelection(0);   // the spectrum page
        PumpInside([] { return false; }, 150);
        PressF1On(sheet);
        helpShown = PumpInside([] { return App().HelpWindow() && App().HelpWindow()->IsShownOnScreen(); }, 5000);
        if (helpShown) {
            helpTitle = App().HelpWindow()->GetTitle();
            helpUsable = App().HelpWindow()->IsEnabled();
            // Beside the check box, as a window manager would place it, so the click finds the sheet.
            if (wxWindow* check = sheet.m_FFTPage.FindWindow("IDC_AUTO_SCALE"))
                App().HelpWindow()->Move(check->GetScreenRect().GetRight() + 20, 0);
            PumpInside([] { return false; }, 200);
        }
        // The sheet, with help open beside it, takes a click.
        auto* check = dynamic_cast<wxCheckBox*>(sheet.m_FFTPage.FindWindow("IDC_AUTO_SCALE"));
        if (check) {
            // The click is judged by a change of value, so it does not matter whether the box
            // starts checked.
            const bool was = check->GetValue();
            wxUIActionSimulator sim;
            const wxRect r = check->GetScreenRect();
            sim.MouseMove(r.x + 8, r.y + r.height / 2);
            PumpInside([] { return false; }, 50);
            sim.MouseClick();
            sheetAnswered = PumpInside([&] { return check->GetValue() != was; }, 5000);
        }
        sheet.EndModal(wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, ID_SETTINGS);
    CPexamonApp::m_pDoc->ProcessEvent(e);
    // The watch refers to a local flag and the application lives on, so it is removed before the
    // test ends.
    wxTheApp->Unbind(wxEVT_IDLE, watch);
    EXPECT_EQ(settings.shown, 1);
    EXPECT_TRUE(helpShown);
    EXPECT_FALSE(grabbed) << "the help window held the program's input";
    EXPECT_TRUE(sheetAnswered) << "the sheet took no click while help was open";
    EXPECT_TRUE(helpUsable) << "the sheet's modal loop left the help window disabled";
    EXPECT_FALSE(helpTitle.empty());
    // Help outlives the sheet, and a topic asked from the main window opens in it.
    ASSERT_NE(App().HelpWindow(), nullptr);
    EXPECT_TRUE(App().HelpWindow()->IsShown());
    EXPECT_TRUE(App().ShowHelpTopic(100));
    App().m_strHelpBook.clear();
}

TEST(AppShutDown, ClosingStopsTheTimerAndStoresThePlace)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    CMainFrame* frame = App().MainFrame();
    frame->Close(true);
    // The timer has to be stopped as soon as Close() returns. The frame may still be looked at
    // here, because its deletion waits for the event loop; after the pump below the pointer is no
    // longer valid.
    EXPECT_FALSE(frame->m_timer.IsRunning());
    apptest::PumpUntil([] { return App().MainFrame() == nullptr; }, 5000);
    EXPECT_EQ(App().MainFrame(), nullptr);
    // The default of 0 is no possible stored result here, so a height that was never written fails
    // the check.
    EXPECT_NE(platform::Profile::Instance().GetInt("WinPos", "height", 0), 0);
}

} // namespace
