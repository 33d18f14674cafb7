// A message shown in the toolkit's own box, measured and answered through the X server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include <wx/app.h>

#include "platform/ui/MessageBox.h"
#include "support/CommandOutput.h"

namespace {

// The numbers after "Geometry:" in xdotool's answer (or of getdisplaygeometry).
bool Size(const std::string& answer, int& w, int& h)
{
    std::string text = answer;
    const size_t at = text.find("Geometry:");
    if (at != std::string::npos)
        text = text.substr(at + 9);
    for (char& c : text)
        if (c == 'x')
            c = ' ';
    std::istringstream in(text);
    return static_cast<bool>(in >> w >> h);
}

} // namespace

// A path of a megabyte has no space to wrap at: the box still fits on the screen with its button,
// which a real key press answers.
TEST(MessageBoxGui, AMessageWithAVeryLongPathStaysOnTheScreen)
{
    const std::string caption = "LongPathMessage";
    std::string path = "/home/user";
    while (path.size() < (1u << 20))
        path += "/フォルダ" + std::to_string(path.size());
    path += "/recording.wav";

    int screenW = 0, screenH = 0, boxW = 0, boxH = 0;
    bool seen = false;
    std::atomic<bool> answered{false};
    std::thread user([&] {
        // The user reads the box once it is up, then presses Return until it is gone.
        while (!answered) {
            std::istringstream ids(testsupport::CommandOutput("xdotool search --onlyvisible --name '^" + caption + "$' 2>/dev/null"));
            unsigned long id = 0;
            if (ids >> id) {
                if (!seen) {
                    seen = Size(testsupport::CommandOutput("xdotool getwindowgeometry " + std::to_string(id)), boxW, boxH);
                    Size(testsupport::CommandOutput("xdotool getdisplaygeometry"), screenW, screenH);
                }
                testsupport::CommandOutput("xdotool windowfocus --sync " + std::to_string(id) + " key Return");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    int answer = 0;
    wxTheApp->CallAfter([&] {
        answer = platform::ShowMessage("ファイルを開けません。\n" + path, caption, platform::MB_OK | platform::MB_ICONERROR);
        answered = true;
        wxTheApp->ExitMainLoop();
    });
    wxTheApp->MainLoop();
    user.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_GT(screenW, 0);
    EXPECT_LE(boxW, screenW);
    EXPECT_LE(boxH, screenH);
}
