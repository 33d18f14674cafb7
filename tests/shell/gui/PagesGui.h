#pragma once
// The settings pages under a real display, in the wx application of ShellGui.cpp: modal loops
// driven from inside.
#include <functional>
#include <string>

namespace pagestest {

// Runs f from inside the next modal loop (the sheet's), once the loop has started.
void DuringModal(std::function<void()> f);
// Handles pending events for about ms milliseconds.
void Pump(int ms);
// With a snapshot folder (support/Snapshots.h): a picture of the screen into it, as name.png.
void Screenshot(const std::string& name);

} // namespace pagestest
