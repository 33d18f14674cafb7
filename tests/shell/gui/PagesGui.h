#pragma once
// The settings pages under a real display: one wx application for the whole program, the main
// program's layouts loaded.
#include <functional>
#include <string>

namespace pagestest {

// Runs f from inside the next modal loop (the sheet's), once the loop has started.
void DuringModal(std::function<void()> f);
// Handles pending events for about ms milliseconds.
void Pump(int ms);
// When PEXAMON_SCREENSHOTS names a folder: a picture of the screen into it, as name.png.
void Screenshot(const std::string& name);

} // namespace pagestest
