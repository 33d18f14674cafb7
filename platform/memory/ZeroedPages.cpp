/*
 * Maps private anonymous pages and returns them in a unique_ptr whose deleter carries the length
 * that munmap needs.
 */
#include "platform/memory/ZeroedPages.h"

#include <new>
#include <sys/mman.h>

namespace platform {

void PagesRelease::operator()(uint8_t* pages) const
{
    if (pages)
        munmap(pages, bytes);
}

ZeroedPages AllocateZeroedPages(size_t bytes)
{
    // mmap refuses length zero, so an empty request maps one byte.
    void* pages = mmap(nullptr, bytes ? bytes : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return ZeroedPages(static_cast<uint8_t*>(pages), PagesRelease{bytes ? bytes : 1});
}

} // namespace platform
