#pragma once
#include <cstdint>
#include <string>

// 1 when the file system that holds the path has at least `bytes` free for this user, else 0.
// When the space cannot be told the answer is 1: the write itself will then tell.
int CheckDiskSpace(const std::string& path, int64_t bytes);

// Free bytes of the file system that holds the folder; 0 when it cannot be told.
double GetDiskFreeBytes(const std::string& directory);
