#pragma once
// What the main program's GUI tests share: a wx application under a real event loop with the
// program's dialog layouts loaded.
#include <functional>

namespace shelltest {

// Runs the event loop until done() holds or ms have passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int ms);
void Pump(int ms);

} // namespace shelltest

namespace shelltest {

// With a snapshot folder (support/Snapshots.h), the screen is saved there as name.png (for
// looking at the dialogs); otherwise nothing.
void Snapshot(const char* name);

} // namespace shelltest
