#pragma once
// Free space where a file lives or will live.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Bytes available to this user (statvfs f_bavail) on the file system of the path's folder. The
// path may name a file that does not exist yet, or a folder; a folder that does not exist yet
// is measured at its nearest existing parent. Nothing when the query fails.
std::optional<uint64_t> FreeBytes(const std::string& path);

} // namespace platform
