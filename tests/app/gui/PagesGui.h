#pragma once
// The settings pages under a real display, in the wx application of ShellGui.cpp: modal loops
// driven from inside.
#include <functional>
#include <string>

class wxWindow;
class wxTopLevelWindow;

namespace pagestest {

// Runs f from inside the next modal loop (the sheet's), once the loop has started.
void DuringModal(std::function<void()> f);
// Handles pending events for about ms milliseconds.
void Pump(int ms);
// With a snapshot folder (support/Snapshots.h): a picture of the screen into it, as name.png.
void Screenshot(const std::string& name);

// Through the X server, as the user does it: the pointer moved onto w (at the fractions of its
// width and height given; the middle by default) and its left button pressed and released there.
void ClickWithPointer(wxWindow* w, double across = 0.5, double down = 0.5);
// A key pressed and released on the window that has the keyboard focus.
void PressKey(int keyCode);
// The shown dialog of type T on top of the others, or null.
template <class T>
T* ShownDialog();
wxWindow* FindShownTopLevel(const std::function<bool(wxWindow*)>& is);

} // namespace pagestest

template <class T>
T* pagestest::ShownDialog()
{
    return dynamic_cast<T*>(FindShownTopLevel([](wxWindow* w) { return dynamic_cast<T*>(w) != nullptr; }));
}
