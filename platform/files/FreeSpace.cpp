/*
 * Finds how many bytes can still be written at a path by climbing to the nearest existing folder
 * and asking statvfs there.
 */
#include "platform/files/FreeSpace.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platform {

static bool IsFolder(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static std::string Parent(const std::string& p)
{
    size_t end = p.find_last_not_of('/');
    if (end == std::string::npos)
        return "/";
    size_t slash = p.rfind('/', end);
    if (slash == std::string::npos)
        return ".";
    // Doubled slashes go too: "a//b" gives "a", while "/b" leaves nothing and gives "/".
    size_t keep = p.find_last_not_of('/', slash);
    return keep == std::string::npos ? "/" : p.substr(0, keep + 1);
}

std::optional<uint64_t> FreeBytes(const std::string& path)
{
    std::string folder = path.empty() ? "." : path;
    // The file's own folder counts, not the current directory's file system.
    while (!IsFolder(folder)) {
        std::string up = Parent(folder);
        // Parent maps "/" and "." to themselves, so the climb ends here.
        if (up == folder)
            return std::nullopt;
        folder = up;
    }
    struct statvfs vs;
    if (::statvfs(folder.c_str(), &vs) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(vs.f_bavail) * static_cast<uint64_t>(vs.f_frsize);
}

} // namespace platform
