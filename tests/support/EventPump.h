#pragma once
// Queued wx events without a display: a console application object is made on first use (unless
// a wx application already runs), and the pump processes what other threads queued.
#include <functional>

namespace testsupport {

void EnsureWxApp();
// Processes queued events until the condition holds or the time is up; returns the condition.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs);
// Processes queued events for the given time.
void PumpFor(int ms);

// With a GUI application: runs the active event loop (the toolkit's paints and input, then what
// other threads queued) until the condition holds or the time is up; returns the condition.
bool RunGuiLoopUntil(const std::function<bool()>& condition, int timeoutMs);
void RunGuiLoopFor(int ms);

} // namespace testsupport
