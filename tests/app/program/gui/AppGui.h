#pragma once
// The main program as a test drives it: the application object of this test program, started
// and shut down per test on a profile and a documents folder of the test's own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/CPexamonApp.h"
#include "support/TempDir.h"
#include "support/XInput.h"

struct MarkerTableRecord;
class wxToolBar;
class wxWindow;
namespace platform {
class Profile;
}

namespace apptest {

CPexamonApp& App();
// Runs the event loop's work (events, timers, paints, idle) for the time.
void Pump(int ms);
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs);

// Where a user would point: the middle of a window, or of a tool bar's button, on the screen.
testsupport::ScreenPoint CentreOf(wxWindow* window);
testsupport::ScreenPoint ToolCentre(wxToolBar* bar, int id);
// A menu item chosen with the keyboard, as a user does (Alt and the menu's letter, then the
// item's): true when it ran. With a command id, a greyed item is not chosen (the menu is closed
// with Escape) and the result is false. With `inSubmenu`, the item opens a submenu and that
// letter chooses in it.
bool ChooseFromMenu(char menu, char item, int id = -1, char inSubmenu = 0);

// The main window shown in front with the pointer over the window: the keys typed then reach it.
void PointAt(wxWindow* window);

// A real click of the left button in channel 1's pane of the shown file, at that fraction of the
// pane's width, after the pointer has come there as a hand moves it: true when a marker was added.
bool ClickMarker(double fraction);
// The table's image as a marker file holds it.
std::vector<uint8_t> MarkerTableBytes(const MarkerTableRecord& t);

// The settings a sound test starts the program with, as a user would have left them: the
// program's profile, the live sink and its monitor chosen, the recording file at tempWav.
platform::Profile& LiveSoundSettings(const std::string& tempWav);

class Session {
public:
    Session();
    ~Session();
    // The start-up on the command line's file (empty: none).
    bool Start(const std::string& commandLineFile = std::string());
    // Closes the main window as its close box does, then the application's end.
    void Stop();
    const testsupport::TempDir& Dir() const { return m_dir; }
    std::string ProfileFile() const;

private:
    testsupport::TempDir m_dir;
    bool m_started = false;
    bool m_ownRuntimePath = false;
};

} // namespace apptest
