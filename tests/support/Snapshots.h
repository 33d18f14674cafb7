#pragma once
// Pictures the tests leave for a person to look at: PEXAMON_SNAPSHOTS names the folder; without
// it nothing is saved.
#include <functional>
#include <string>

namespace testsupport {

// The folder, or empty.
std::string SnapshotFolder();
// With a folder: settle() runs the event loop a moment so the screen is drawn, then the whole
// screen goes into the folder as name.png (a failure to save fails the test).
void SnapshotScreen(const std::string& name, const std::function<void()>& settle);

} // namespace testsupport
