// The main program's start-up and shut-down, its stored window place and its own commands.
#include <gtest/gtest.h>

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
#include "support/MessageCapture.h"
#include "support/WhenShown.h"

using apptest::App;
using apptest::Pump;

namespace {

// Answers the device dialog and remembers what it was shown.
struct DeviceDialog {
    DeviceDialog()
    {
        App().m_soundCardChooser = [this](const CPexamonApp::SoundCardChoice& c) -> std::optional<std::pair<int, int>> {
            ++shown;
            seen = c;
            return answer;
        };
    }
    ~DeviceDialog() { App().m_soundCardChooser = nullptr; }
    int shown = 0;
    CPexamonApp::SoundCardChoice seen;
    std::optional<std::pair<int, int>> answer;
};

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
    EXPECT_EQ(bar.GetBottom() + 1, frame->GetClientSize().y);
    EXPECT_EQ(bar.width, frame->GetClientSize().x);
    EXPECT_NE(App().DocManager()->GetCurrentDocument(), nullptr) << "an empty document";
}

TEST(AppStart, TheDeviceDialogComesOnlyAfterItWasConfirmedWithNothingChosen)
{
    apptest::Session session;
    {
        DeviceDialog devices;
        ASSERT_TRUE(session.Start());
        devices.answer = std::make_pair(-1, -1);
        Command(ID_SELECT_SOUND_CARD);
        ASSERT_EQ(devices.shown, 1);
        EXPECT_EQ(devices.seen.output, 0) << "the command preselects what is stored";
        session.Stop();
    }
    EXPECT_EQ(platform::Profile::Instance().GetInt("SoundCard", "DevIdNo1", 99), -1);
    EXPECT_EQ(platform::Profile::Instance().GetInt("SoundCard", "DevIdNo2", 99), -1);
    DeviceDialog devices;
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
    wxRect placed = App().MainFrame()->GetRect();
    App().DocManager()->AddFileToHistory("/tmp/older.wav");
    App().DocManager()->AddFileToHistory("/tmp/newer.wav");
    session.Stop();
    auto& p = platform::Profile::Instance();
    EXPECT_EQ(p.GetInt("WinPos", "x", -1), placed.x);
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
    platform::SetProgramStarter(previous);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].first, platform::ExecutableFolder() + "/Kestralume");
    EXPECT_EQ(started[0].second, std::vector<std::string>{"-r"});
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
    EXPECT_EQ(topics, (std::vector<unsigned>{4, 4, 100, 96}));
}

TEST(AppCommands, F1InTheSettingsOpensTheTopicOfThePageShown)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    std::vector<unsigned> topics;
    App().m_helpShower = [&](unsigned t) { topics.push_back(t); };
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
        for (int page : {7, 5, 0}) {   // colour, recording, spectrum
            sheet.GetBookCtrl()->SetSelection(page);
            pump(100);
            sim.Char(WXK_F1);
            pump(100);
        }
        sheet.EndModal(wxID_CANCEL);
    });
    wxCommandEvent e(wxEVT_MENU, ID_SETTINGS);
    CPexamonApp::m_pDoc->ProcessEvent(e);
    App().m_helpShower = nullptr;
    EXPECT_EQ(settings.shown, 1);
    EXPECT_EQ(topics, (std::vector<unsigned>{136, 132, 122}));
}

TEST(AppCommands, AMissingHelpBookIsToldNotSilent)
{
    if (!CPexamonApp::HelpBookPath().empty())
        GTEST_SKIP() << "the book is installed beside this test program";
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    testsupport::MessageCapture messages;
    EXPECT_FALSE(App().ShowHelpTopic(100));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("ヘルプファイル"), std::string::npos);
}

TEST(AppShutDown, ClosingStopsTheTimerAndStoresThePlace)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    CMainFrame* frame = App().MainFrame();
    frame->Close(true);
    EXPECT_FALSE(frame->m_timer.IsRunning());
    apptest::PumpUntil([] { return App().MainFrame() == nullptr; }, 5000);
    EXPECT_EQ(App().MainFrame(), nullptr);
    EXPECT_NE(platform::Profile::Instance().GetInt("WinPos", "height", 0), 0);
}

} // namespace
