// Which sound commands the document enables and checks in each state of the engine.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/event.h>

#include "platform/profile/Profile.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "support/EventPump.h"
#include "support/TempDir.h"

namespace {

// The order here is shared with kNames and with the letters of State::expected, so a command added
// or moved must change in all three.
constexpr int kCommands[] = {ID_RECORD, ID_MONITOR, ID_PLAY,           ID_LOOP_PLAY, ID_PAUSE,    ID_STOP,
                             ID_FORWARD, ID_REWIND, ID_WAVELET_FILTER, ID_FILE_INFO, ID_AUTO_BLANK};
const char* const kNames[] = {"record", "monitor", "play", "loop", "pause", "stop",
                              "forward", "rewind", "filter", "info", "blank"};

struct State {
    const char* name;
    int recording, monitoring, playing, playPressed, looping, paused, loaded;
    // Chooses whether the document's path names a real file. The last row has the flags of "a file
    // loaded" without the file, and only filter and info turn from 'e' to '-'.
    bool fileExists;
    // One letter per command in the order above: '-' disabled, 'e' enabled, 'c' enabled and checked,
    // 'x' disabled and checked.
    const char* expected;
};

// record monitor play loop pause stop forward rewind filter info blank
const State kStates[] = {
    {"nothing open", 0, 0, 0, 0, 0, 0, 0, false, "ee--e------"},
    {"a file loaded", 0, 0, 0, 0, 0, 0, 1, true, "eeeee-eeeee"},
    {"recording", 1, 0, 0, 0, 0, 0, 1, true, "c---ee---ee"},
    {"monitoring", 0, 1, 0, 0, 0, 0, 0, false, "-c---e-----"},
    {"playing", 0, 0, 1, 1, 0, 0, 1, true, "--c-eeee-ee"},
    {"paused during play", 0, 0, 0, 1, 0, 1, 1, true, "--c-ceeeeee"},
    {"paused idle", 0, 0, 0, 0, 0, 1, 1, true, "eeeec-eeeee"},
    {"loop playing", 0, 0, 0, 0, 1, 0, 1, true, "---ceeee-ee"},
    {"recording paused", 1, 0, 0, 0, 0, 1, 1, true, "c---ce---ee"},
    {"loaded, file gone", 0, 0, 0, 0, 0, 0, 1, false, "eeeee-ee--e"},
};

} // namespace

TEST(DocumentEnabling, EveryCommandInEveryEngineState)
{
    testsupport::EnsureWxApp();
    testsupport::TempDir dir;
    // Set before the document is built, so that settings it uses come from the temporary folder.
    platform::Profile::Instance().SetFile(dir.File("profile.ini"));
    const std::string file = dir.File("shown.wav");
    std::ofstream(file) << "RIFF";
    CPexamonDoc doc;
    // One document serves every row, so each pass assigns all the flags; one left out would carry
    // over from the row before.
    for (const State& s : kStates) {
        CWaveWnd& w = doc.m_Wave;
        w.m_Recording = s.recording;
        w.m_Monitoring = s.monitoring;
        w.m_Playing = s.playing;
        w.m_PlayPressed = s.playPressed;
        w.m_Looping = s.looping;
        w.m_Paused = s.paused;
        doc.m_bLoaded = s.loaded;
        doc.m_CurrentPath = s.fileExists ? file : dir.File("gone.wav");
        std::string got;
        for (int id : kCommands) {
            wxUpdateUIEvent event(id);
            // got holds one letter per command already asked, so its length is the index of the
            // current one.
            EXPECT_TRUE(doc.ProcessEvent(event)) << kNames[got.size()];
            // GetChecked means something only if the handler called Check, which GetSetChecked
            // tells.
            const bool checked = event.GetSetChecked() && event.GetChecked();
            // No row expects 'x', so a command left checked while disabled fails its row.
            got += event.GetEnabled() ? (checked ? 'c' : 'e') : (checked ? 'x' : '-');
        }
        EXPECT_EQ(got, s.expected) << s.name;
    }
    // Nothing runs when the document goes.
    CWaveWnd& w = doc.m_Wave;
    w.m_Recording = w.m_Monitoring = w.m_Playing = w.m_PlayPressed = w.m_Looping = w.m_Paused = 0;
}
