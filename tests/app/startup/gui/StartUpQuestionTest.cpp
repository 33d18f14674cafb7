// A question the built program asks as it starts, before its main window is there: whatever the
// answer, the program goes on to its main window and answers the user's commands.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "AppGui.h"
#include "BuiltProgram.h"
#include "support/CommandOutput.h"
#include "support/TempDir.h"

namespace {

// There is no window manager to give the focus: the key's window takes it first.
void KeyTo(unsigned long window, const std::string& key)
{
    const std::string id = std::to_string(window);
    ASSERT_EQ(std::system(("xdotool mousemove --sync --window " + id + " 20 20 windowfocus --sync " + id + " key " + key).c_str()), 0);
}

// A window that was not there before and is large enough to be a dialog (its tooltips and
// helper windows are not), 0 while there is none.
unsigned long NewDialog(apptest::BuiltProgram& program, const std::vector<unsigned long>& before)
{
    for (unsigned long id : program.Windows()) {
        if (std::find(before.begin(), before.end(), id) != before.end())
            continue;
        int width = 0, height = 0;
        std::istringstream shell(testsupport::CommandOutput("xdotool getwindowgeometry --shell " + std::to_string(id)));
        for (std::string line; std::getline(shell, line);) {
            if (line.rfind("WIDTH=", 0) == 0)
                width = std::atoi(line.c_str() + 6);
            else if (line.rfind("HEIGHT=", 0) == 0)
                height = std::atoi(line.c_str() + 7);
        }
        if (width > 200 && height > 200)
            return id;
    }
    return 0;
}

// The environment a shell gives the program: a settings folder, no sound server to reach.
class ProgramEnvironment {
public:
    explicit ProgramEnvironment(const std::string& configFolder, const std::string& documents, const std::string& noServer)
    {
        setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + noServer).c_str(), 1);
    }
    ~ProgramEnvironment() { unsetenv("PULSE_SERVER"); }
};

TEST(StartUp, AQuestionBeforeTheMainWindowEndsNothingWhateverTheAnswer)
{
    struct Case {
        const char* name;
        bool devicesUnchosen;       // as the device dialog's OK stores them with nothing listed
        bool settingsUnwritable;
        const char* question;       // the title of the window that asks
        const char* answer;         // the keys a user presses
    };
    const Case cases[] = {
        {"the device dialog, OK", true, false, "^サウンドカードの選択$", "Tab Tab space"},
        {"the device dialog, Cancel", true, false, "^サウンドカードの選択$", "Escape"},
        {"the warning that the settings cannot be kept", false, true, "^Pexamon$", "Return"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        std::string config = dir.File("config");
        if (c.settingsUnwritable) {
            // Below a plain file no folder can be made, whoever runs the program.
            std::ofstream(dir.File("plain")) << "x";
            config = dir.File("plain/config");
        } else {
            std::filesystem::create_directories(config);
            std::ofstream(config + "/Pexamon Ver.8.3.ini") << "[SoundCard]\nDevIdNo1=" << (c.devicesUnchosen ? -1 : 0)
                                                           << "\nDevIdNo2=" << (c.devicesUnchosen ? -1 : 0) << "\n";
        }
        std::filesystem::create_directories(dir.File("Documents"));
        ProgramEnvironment environment(config, dir.File("Documents"), dir.File("no-server"));

        apptest::BuiltProgram program("");
        const unsigned long question = program.Window(c.question, 60000);
        ASSERT_NE(question, 0u) << "the question is asked";
        KeyTo(question, c.answer);
        ASSERT_TRUE(apptest::PumpUntil([&] { return program.Window(c.question, 0) != question; }, 60000)) << "answered";
        const unsigned long main = program.MainWindow(60000);
        ASSERT_NE(main, 0u) << "the main window comes after the answer";
        // The program is there for the user, also once a command has ended: Ctrl+O opens the file
        // chooser, Escape closes it, and Ctrl+O opens it again.
        for (int time = 0; time < 2; time++) {
            SCOPED_TRACE(time);
            const std::vector<unsigned long> before = program.Windows();
            KeyTo(main, "ctrl+o");
            unsigned long chooser = 0;
            ASSERT_TRUE(apptest::PumpUntil([&] { return (chooser = NewDialog(program, before)) != 0; }, 60000))
                << "the program answers a command after the question";
            KeyTo(chooser, "Escape");
            ASSERT_TRUE(apptest::PumpUntil([&] { return program.Windows() == before; }, 60000)) << "the chooser closes";
        }
        EXPECT_EQ(program.WaitForEnd(0), -1) << "the program runs on";
    }
}

} // namespace
