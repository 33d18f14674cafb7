#pragma once
#include <string>

namespace platform {

// The user's documents folder: XDG_DOCUMENTS_DIR (from the environment, else from
// user-dirs.dirs in the XDG config folder) when it names an existing folder, else the home folder.
std::string DocumentsFolder();

} // namespace platform
