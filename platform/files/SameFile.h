#pragma once
#include <string>

namespace platform {

// True when both paths name one existing file (the same device and inode), whatever the text of
// the paths: a link or a "./" in one of them must not let a job truncate the file it reads.
bool IsSameFile(const std::string& a, const std::string& b);

} // namespace platform
