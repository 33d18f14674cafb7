#include "platform/gdi/LargePages.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace platform {

void AskForLargePages(void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void* AllocateOnLargePages(size_t bytes)
{
    // Starting on a large page, so that all but the last part of one lie on whole ones.
    void* data = nullptr;
    if (posix_memalign(&data, kLargePage, bytes) != 0)
        return nullptr;
    AskForLargePages(data, bytes);
    return data;
}

} // namespace platform
