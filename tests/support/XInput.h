#pragma once
// The keyboard and the pointer as a user works them: xdotool sends real key presses and clicks
// through the X server (the toolkit sees what it would see from a person), and asks the server
// what it knows of the program's windows.
#include <string>
#include <vector>

namespace testsupport {

struct ScreenPoint {
    int x, y;
};

// Presses and releases the keys (xdotool's names: "Home", "End", "Return") in the window that
// has the keyboard. False when xdotool failed.
bool XKeys(const std::string& keys);
// Clicks the left button at each point in turn, in one run of xdotool: the program sees all the
// clicks only once it next reads its events, as when it was held up while they were made.
bool XClicks(const std::vector<ScreenPoint>& points);
// True when the X server has a window of exactly this title.
bool XWindowTitled(const std::string& title);
struct XWindow {
    std::string id, title;
};
// The windows the X server shows, with their titles.
std::vector<XWindow> XShownWindows();
// Gives the keyboard to the window of that id, as a click on its frame would.
bool XFocusWindow(const std::string& id);

} // namespace testsupport
