// Two tool-bar clicks that reach the program before it has brought its buttons up to date (the
// program was held up, or the clicks came quickly): the second command finds the first one's
// state, and when its rule does not allow it then, it does nothing, as its greyed button would.
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

#include <wx/toolbar.h>

#include "AppGui.h"
#include "platform/wave/WaveFormat.h"
#include "app/frame/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "support/MessageCapture.h"
#include "support/ScriptedWaveBackend.h"
#include "support/WaveFiles.h"
#include "support/XInput.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {

// A pair of commands clicked back to back. Both ids also serve as keys for Running and for the map
// of button positions, so a new pair needs its ids in both places.
struct Case {
    int first, second;
    const char* name;
};

bool Running(const CWaveWnd& w, int command)
{
    switch (command) {
    case ID_RECORD: return w.m_Recording != 0;
    case ID_MONITOR: return w.m_Monitoring != 0;
    case ID_PLAY: return w.m_Playing != 0;
    // Any other id counts as not running: as a first command it would time out the wait below, and
    // as a second it would pass without testing anything.
    default: return false;
    }
}

TEST(QueuedCommands, ASecondClickThatItsRuleRefusesOnceTheFirstRanDoesNothing)
{
    // Declared before the session, so it is destroyed after it and still exists while the session
    // ends.
    testsupport::ScriptedWaveBackend backend;
    apptest::Session session;
    testsupport::MessageCapture messages;
    const WAVEFORMATEX format = platform::MakePcmFormat(44100, 16, 2);
    const std::string file = session.Dir().File("short.wav");
    // 44100 frames of 4 bytes, twice: 352800 bytes, or two seconds of sound.
    testsupport::WriteWave(file, format, std::vector<uint8_t>(44100 * 4 * 2, 3));
    ASSERT_TRUE(session.Start(file));
    CPexamonDoc* doc = CPexamonApp::m_pDoc;
    const std::string temp = session.Dir().File("temp.wav");
    doc->m_Rec.TempFileName = temp;
    CMainFrame* frame = App().MainFrame();
    frame->SetSize(40, 40, 1100, 640);
    Pump(200);
    wxToolBar* tools = frame->m_wndToolBar;
    // Measured once, after the resize has been pumped through, and reused for every pair.
    std::map<int, testsupport::ScreenPoint> button;
    for (int id : {ID_RECORD, ID_MONITOR, ID_PLAY})
        button[id] = apptest::ToolCentre(tools, id);

    for (const Case& c : {Case{ID_RECORD, ID_MONITOR, "record, monitor"}, Case{ID_RECORD, ID_PLAY, "record, play"},
                          Case{ID_MONITOR, ID_RECORD, "monitor, record"}, Case{ID_PLAY, ID_MONITOR, "play, monitor"}}) {
        SCOPED_TRACE(c.name);
        // A recording pair leaves this file behind, and the pairs without recording check that it
        // does not exist.
        std::filesystem::remove(temp);
        ASSERT_TRUE(App().OpenDocumentFile(file));
        Pump(100);
        // The count runs on across pairs, so each one compares with its own start.
        const int opens = backend.Opens();
        // Both buttons must be enabled here, otherwise a greyed button could explain why the
        // second command did nothing.
        ASSERT_TRUE(tools->GetToolEnabled(c.first) && tools->GetToolEnabled(c.second));
        // Both clicks are made before the program reads its events again.
        ASSERT_TRUE(testsupport::XClicks({button[c.first], button[c.second]}));
        ASSERT_TRUE(PumpUntil([&] { return Running(doc->m_Wave, c.first); }, 3000));
        // Gives the second click time to be handled; checked at once, it might merely be still
        // waiting.
        Pump(300);
        EXPECT_FALSE(Running(doc->m_Wave, c.second)) << "the second command did nothing";
        EXPECT_TRUE(Running(doc->m_Wave, c.first)) << "the first goes on";
        EXPECT_EQ(backend.Opens(), opens + 1) << "one device opened";
        if (c.first == ID_RECORD || c.first == ID_MONITOR) {
            testsupport::ScriptedWaveDevice* input = backend.Input();
            ASSERT_NE(input, nullptr);
            EXPECT_TRUE(input->Started()) << "the capture runs";
            const int64_t captured = doc->m_Wave.m_CapturedBytes;
            for (int i = 0; i < 4; ++i) {
                // Each call delivers one full buffer, so four of them must raise the captured
                // count by exactly four times m_BufferBytes.
                input->Capture(std::vector<uint8_t>(static_cast<size_t>(doc->m_Wave.m_BufferBytes), 9));
                Pump(20);
            }
            EXPECT_EQ(doc->m_Wave.m_CapturedBytes - captured, 4 * doc->m_Wave.m_BufferBytes);
        }
        // The exact size also shows that nothing but the header and those four buffers was
        // written.
        if (c.first == ID_RECORD)
            EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(temp)),
                      kWaveHeaderBytes + 4 * static_cast<int64_t>(doc->m_Wave.m_BufferBytes))
                << "the sound reaches the recording";
        else
            EXPECT_FALSE(std::filesystem::exists(temp)) << "nothing was recorded";
        // Set before stopping, so that a question raised by StopAll finds its answer ready.
        messages.answers = {platform::IDNO};
        doc->StopAll();
        Pump(300);
    }
}

} // namespace
