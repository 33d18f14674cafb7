// The buttons of both bars show what their commands' update handlers say at the first idle time
// after every command and after each end the engine comes to by itself (the end of the data, a
// device error, a full disk), with the framework's periodic round of update events turned off;
// while monitoring goes on and nothing changes, the handlers are not asked at all.
#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <wx/toolbar.h>

#include "AppGui.h"
#include "platform/wave/WaveFormat.h"
#include "app/frame/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/frame/CSliderBar.h"
#include "app/document/CPexamonDoc.h"
#include "support/MessageCapture.h"
#include "support/ScriptedWaveBackend.h"
#include "support/WaveFiles.h"

using apptest::App;

namespace {

// One pass of the loop: what is queued, then one idle time.
void OneRound()
{
    apptest::PumpUntil([] { return false; }, 0);
}

void Command(int id)
{
    wxCommandEvent click(wxEVT_MENU, id);
    click.SetEventObject(App().MainFrame()->m_wndToolBar);
    App().MainFrame()->m_wndToolBar->ProcessWindowEvent(click);
}

// Every button of both bars whose shown state differs from its handlers' answer now, by id.
std::string StaleButtons()
{
    std::string stale;
    CMainFrame* frame = App().MainFrame();
    for (wxToolBar* bar : {frame->m_wndToolBar, static_cast<wxToolBar*>(frame->m_wndSliderBar)}) {
        for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
            const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            if (tool->IsSeparator() || tool->IsControl())
                continue;
            wxUpdateUIEvent ask(tool->GetId());
            ask.SetEventObject(bar);
            if (!bar->GetEventHandler()->ProcessEvent(ask))
                continue;
            const bool enabledWrong = ask.GetSetEnabled() && ask.GetEnabled() != tool->IsEnabled();
            const bool checkedWrong = ask.GetSetChecked() && tool->CanBeToggled() && ask.GetChecked() != tool->IsToggled();
            if (enabledWrong || checkedWrong)
                stale += " " + std::to_string(CommandNumber(tool->GetId()));
        }
    }
    return stale;
}

bool StopShownEnabled()
{
    return App().MainFrame()->m_wndToolBar->GetToolEnabled(ID_STOP);
}

class CommandState : public ::testing::Test {
protected:
    void SetUp() override
    {
        const WAVEFORMATEX format = platform::MakePcmFormat(44100, 16, 2);
        file = session.Dir().File("short.wav");
        testsupport::WriteWave(file, format, std::vector<uint8_t>(44100, 0));
        ASSERT_TRUE(session.Start(file));
        doc = CPexamonApp::m_pDoc;
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_bLoaded, 1);
        doc->m_Rec.TempFileName = session.Dir().File("temp.wav");
        // The pointer rests on the picture: one left on a tool by an earlier test would bring the
        // tool's enter event, a command, when the window comes up under it.
        const testsupport::ScreenPoint picture = apptest::CentreOf(App().MainFrame());
        wxUIActionSimulator().MouseMove(picture.x, picture.y);
        apptest::Pump(50);
        // Only the frame's own asking is left to bring the buttons up to date.
        wxUpdateUIEvent::SetUpdateInterval(-1);
        OneRound();
        ASSERT_EQ(StaleButtons(), "");
        ASSERT_FALSE(StopShownEnabled());
    }
    void TearDown() override { wxUpdateUIEvent::SetUpdateInterval(CMainFrame::kCommandUIIntervalMs); }

    testsupport::ScriptedWaveBackend backend;
    apptest::Session session;
    testsupport::MessageCapture messages;
    std::string file;
    CPexamonDoc* doc = nullptr;
};

TEST_F(CommandState, CommandsShowAtOnceAndMonitoringAsksNothingWhileNothingChanges)
{
    Command(ID_MONITOR);
    ASSERT_EQ(doc->m_Wave.m_Monitoring, 1);
    OneRound();
    EXPECT_EQ(StaleButtons(), "");
    EXPECT_TRUE(StopShownEnabled());

    int asked = 0;
    App().MainFrame()->m_wndToolBar->Bind(
        wxEVT_UPDATE_UI,
        [&](wxUpdateUIEvent& e) {
            ++asked;
            e.Skip();
        },
        ID_STOP);
    const size_t buffer = static_cast<size_t>(doc->m_Wave.m_BufferBytes);
    for (int i = 0; i < 40; ++i) {
        backend.Input()->Capture(std::vector<uint8_t>(buffer, static_cast<uint8_t>(i * 7)));
        apptest::Pump(5);
    }
    EXPECT_EQ(asked, 0) << "device buffers, refresh requests and repaints change no command's state";

    Command(ID_STOP);
    OneRound();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(StaleButtons(), "");
    EXPECT_FALSE(StopShownEnabled());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CommandState, PlayThatRunsToTheEndOfTheDataShowsTheEndAtOnce)
{
    Command(ID_PLAY);
    ASSERT_EQ(doc->m_Wave.m_Playing, 1);
    OneRound();
    EXPECT_EQ(StaleButtons(), "");
    EXPECT_TRUE(StopShownEnabled());
    const size_t buffer = static_cast<size_t>(doc->m_Wave.m_BufferBytes);
    while (backend.Output()) {
        backend.Output()->Play(buffer);
        OneRound();
        if (doc->m_Wave.m_PlayPressed == 0)
            break;
        ASSERT_TRUE(StopShownEnabled());
    }
    EXPECT_EQ(doc->m_Wave.m_WaveRunState, CWaveWnd::kFinished);
    EXPECT_EQ(StaleButtons(), "");
    EXPECT_FALSE(StopShownEnabled());
}

TEST_F(CommandState, ADeviceThatFailsWhilePlayingShowsTheEndAtOnce)
{
    Command(ID_PLAY);
    OneRound();
    backend.Output()->Play(static_cast<size_t>(doc->m_Wave.m_BufferBytes));
    OneRound();
    ASSERT_TRUE(StopShownEnabled());
    backend.Output()->Fail();
    OneRound();
    EXPECT_EQ(doc->m_Wave.m_WaveRunState, CWaveWnd::kDeviceError);
    EXPECT_EQ(doc->m_Wave.m_Playing, 0);
    EXPECT_EQ(StaleButtons(), "");
    EXPECT_FALSE(StopShownEnabled());
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(CommandState, ARecordingEndedByAFullDiskShowsTheEndAtOnce)
{
    int writes = 0;
    doc->m_Wave.m_RecordWriter = [&](platform::File& f, const void* data, size_t n) {
        return ++writes < 2 ? f.Write(data, n) : platform::WriteStatus::DiskFull;
    };
    messages.answers = {platform::IDOK, platform::IDNO};
    Command(ID_RECORD);
    ASSERT_EQ(doc->m_Wave.m_Recording, 1);
    OneRound();
    EXPECT_EQ(StaleButtons(), "");
    EXPECT_TRUE(StopShownEnabled());
    const size_t buffer = static_cast<size_t>(doc->m_Wave.m_BufferBytes);
    for (int i = 0; i < 4 && doc->m_Wave.m_Recording; ++i) {
        backend.Input()->Capture(std::vector<uint8_t>(buffer, 1));
        OneRound();
    }
    ASSERT_EQ(doc->m_Wave.m_Recording, 0);
    EXPECT_EQ(StaleButtons(), "");
    EXPECT_FALSE(StopShownEnabled());
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_NE(messages.messages[0].text.find("ディスクの空き容量がなくなった"), std::string::npos);
    doc->m_Wave.m_RecordWriter = [](platform::File& f, const void* data, size_t n) { return f.Write(data, n); };
}

} // namespace
