/*
 * Answers from platform::FreeBytes; an unknown figure passes the check as enough room but is
 * reported as 0 bytes by the query.
 */
#include "sound/DiskSpace.h"

#include "platform/files/FreeSpace.h"

int CheckDiskSpace(const std::string& path, int64_t bytes)
{
    auto free = platform::FreeBytes(path);
    if (!free || bytes <= 0)
        return 1;
    return *free >= static_cast<uint64_t>(bytes) ? 1 : 0;
}

double GetDiskFreeBytes(const std::string& directory)
{
    auto free = platform::FreeBytes(directory);
    return free ? static_cast<double>(*free) : 0.0;
}
