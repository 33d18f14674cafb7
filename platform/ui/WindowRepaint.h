#pragma once
// Asks for a repaint of many boxes of a window at once: the toolkit's own call per box merges each
// into the window's pending region on its own, which for the few dozen boxes of a live block costs
// more than the paint itself.
#include <vector>

#include <wx/gdicmn.h>

class wxWindow;

namespace platform {

void RefreshBoxes(wxWindow* window, const std::vector<wxRect>& boxes);

} // namespace platform
