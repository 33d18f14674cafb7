#pragma once
// Memory for the pictures of the window and the copies kept of them. A live block restores and
// redraws narrow columns down a picture of several megabytes, each row of them on another page
// of 4 KiB: on pages of 2 MiB the processor finds them without a walk of the page tables.
#include <cstddef>

namespace platform {

constexpr size_t kLargePage = size_t(2) << 20;

// Asks the system to back the whole large pages within [data, data + bytes) with large pages
// when they are first written. Memory of other sizes and systems that cannot are left as they are.
void AskForLargePages(void* data, size_t bytes);

// Room of bytes that starts on a large page, asked for as above; freed with std::free.
void* AllocateOnLargePages(size_t bytes);

} // namespace platform
