// The sound devices chosen in the device dialog, across restarts of the program while the server
// changes its list: a device listed at another place is still the one used, and one that is gone
// is told once while the default device stands in. What the server says (pactl) shows where
// each stream goes.
#include <gtest/gtest.h>
#include <sstream>

#include <wx/listbox.h>

#include "AppGui.h"
#include "platform/profile/Profile.h"
#include "platform/wave/WaveFormat.h"
#include "app/frame/CMainFrame.h"
#include "app/dialogs/CSelectSoundCardDlg.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "support/MessageCapture.h"
#include "support/PrivateSoundServer.h"
#include "support/WaveFiles.h"
#include "support/WhenShown.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {

class AppSoundDevices : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new testsupport::PrivateSoundServer({}); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->Ready()); }
    void TearDown() override
    {
        for (const std::string& m : modules)
            if (!m.empty())
                server->Pactl("unload-module " + m);
    }

    // A null sink (and its monitor source); returns the module's number.
    std::string LoadSink(const std::string& name, const std::string& description)
    {
        std::string m = server->Pactl("load-module module-null-sink sink_name=" + name +
                                      " sink_properties=device.description=" + description);
        while (!m.empty() && (m.back() == '\n' || m.back() == ' '))
            m.pop_back();
        modules.push_back(m);
        return m;
    }
    void Unload(const std::string& module)
    {
        server->Pactl("unload-module " + module);
        std::erase(modules, module);
    }

    // True while a stream records from the source of that name.
    static bool SourceHasOutput(const std::string& sourceName)
    {
        std::istringstream sources(server->Pactl("list short sources"));
        std::string line, index, name;
        while (std::getline(sources, line)) {
            std::istringstream fields(line);
            if (fields >> index >> name && name == sourceName)
                break;
            index.clear();
        }
        if (index.empty())
            return false;
        std::istringstream outputs(server->Pactl("list short source-outputs"));
        while (std::getline(outputs, line)) {
            std::istringstream fields(line);
            std::string output, source;
            if (fields >> output >> source && source == index)
                return true;
        }
        return false;
    }

    static void Command(int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        App().MainFrame()->GetEventHandler()->ProcessEvent(e);
    }

    // Plays and then monitors; each stream must reach the devices of that name.
    void PlayAndMonitorReach(const std::string& sink, const std::string& other)
    {
        CPexamonDoc* doc = CPexamonApp::m_pDoc;
        Command(ID_PLAY);
        ASSERT_EQ(doc->m_Wave.m_Playing, 1);
        EXPECT_TRUE(PumpUntil([&] { return server->SinkHasInput(sink); }, 5000)) << "played into " << sink;
        EXPECT_FALSE(server->SinkHasInput(other));
        Command(ID_STOP);
        Command(ID_MONITOR);
        ASSERT_EQ(doc->m_Wave.m_Monitoring, 1);
        EXPECT_TRUE(PumpUntil([&] { return SourceHasOutput(sink + ".monitor"); }, 5000)) << "recorded from " << sink;
        EXPECT_FALSE(SourceHasOutput(other + ".monitor"));
        Command(ID_STOP);
        Pump(100);
    }

    static inline testsupport::PrivateSoundServer* server = nullptr;
    std::vector<std::string> modules;
};

TEST_F(AppSoundDevices, TheChosenDevicesAreFoundByNameAfterAReorderAndAGoneOneIsToldOnce)
{
    const std::string one = LoadSink("one", "One"), two = LoadSink("two", "Two");
    apptest::Session session;
    testsupport::MessageCapture messages;
    const std::string file = session.Dir().File("long.wav");
    const WAVEFORMATEX format = platform::MakePcmFormat(44100, 16, 2);
    testsupport::WriteWave(file, format, std::vector<uint8_t>(format.nAvgBytesPerSec * 20, 0x11));
    platform::Profile::Instance().SetKey(CPexamonApp::kProfileKey);
    platform::Profile::Instance().WriteString("Parameter", "TempFileName", session.Dir().File("temp.wav"));
    ASSERT_TRUE(session.Start(file));

    // The user picks the second sink and its monitor, listed after the first.
    testsupport::WhenShown<CSelectSoundCardDlg> cards([](CSelectSoundCardDlg& d) {
        d.m_listPlay->SetSelection(d.m_listPlay->FindString("Two"));
        d.m_listRecord->SetSelection(d.m_listRecord->FindString("Monitor of Two"));
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(&d);
        d.ProcessWindowEvent(ok);
    });
    Command(ID_SELECT_SOUND_CARD);
    ASSERT_EQ(cards.shown, 1);
    const int storedOutput = platform::Profile::Instance().GetInt("SoundCard", "DevIdNo1", -5);
    ASSERT_GE(storedOutput, 1) << "a position in the list, as the dialog gave it";
    PlayAndMonitorReach("two", "one");
    session.Stop();

    // The server now lists the second sink first.
    Unload(one);
    Unload(two);
    const std::string twoAgain = LoadSink("two", "Two");
    LoadSink("one", "One");
    ASSERT_TRUE(session.Start(file));
    PlayAndMonitorReach("two", "one");
    EXPECT_EQ(platform::Profile::Instance().GetInt("SoundCard", "DevIdNo1", -5), storedOutput) << "kept as stored";
    EXPECT_TRUE(messages.messages.empty());
    session.Stop();

    // Gone: told once, and the default device plays meanwhile.
    Unload(twoAgain);
    ASSERT_TRUE(session.Start(file));
    CPexamonDoc* doc = CPexamonApp::m_pDoc;
    for (int i = 0; i < 2; ++i) {
        Command(ID_PLAY);
        EXPECT_EQ(doc->m_Wave.m_Playing, 1);
        EXPECT_TRUE(PumpUntil([&] { return server->SinkHasInput("one"); }, 5000));
        Command(ID_STOP);
        Pump(100);
    }
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("「Two」が見つかりません"), std::string::npos) << messages.messages[0].text;
}

} // namespace
