#pragma once
// What the close box does to a window of another program: the window manager's request to close.

namespace apptest {

bool SendCloseRequest(unsigned long window);

} // namespace apptest
