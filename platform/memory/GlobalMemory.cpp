/*
 * Keeps each block as a small heap record with its bytes, requested size and lock count; the
 * record's address is the handle. Reallocation swaps the bytes inside the record, so the handle
 * itself stays the same.
 */
#include "platform/memory/GlobalMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

struct GlobalBlock {
    void* bytes;
    size_t size;
    std::atomic<int> locks;
};

namespace {
std::atomic<size_t> g_limit{0};

bool Allowed(size_t bytes)
{
    // Read once, so both tests see the same limit even if another thread changes it.
    size_t limit = g_limit.load();
    return limit == 0 || bytes <= limit;
}
} // namespace

HGLOBAL GlobalAllocZeroed(size_t bytes)
{
    if (!Allowed(bytes))
        return nullptr;
    // calloc hands out large blocks as fresh zero pages, touched only when written.
    void* p = std::calloc(bytes ? bytes : 1, 1);
    if (!p)
        return nullptr;
    // If the record cannot be had, the bytes are freed again and the null record is returned.
    auto* b = new (std::nothrow) GlobalBlock{p, bytes, {0}};
    if (!b)
        std::free(p);
    return b;
}

HGLOBAL GlobalReAllocZeroed(HGLOBAL block, size_t bytes)
{
    if (!block)
        return GlobalAllocZeroed(bytes);
    if (!Allowed(bytes))
        return nullptr;
    void* p = std::calloc(bytes ? bytes : 1, 1);
    if (!p)
        return nullptr;
    // Growing from 10 to 20 bytes copies 10 and leaves the rest zero; shrinking from 20 to 10
    // copies only 10.
    std::memcpy(p, block->bytes, block->size < bytes ? block->size : bytes);
    std::free(block->bytes);
    block->bytes = p;
    block->size = bytes;
    return block;
}

void* GlobalLock(HGLOBAL block)
{
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes;
}

void GlobalUnlock(HGLOBAL block)
{
    if (block)
        --block->locks;
}

void GlobalFree(HGLOBAL block)
{
    if (!block)
        return;
    std::free(block->bytes);
    delete block;
}

size_t GlobalSize(HGLOBAL block)
{
    return block ? block->size : 0;
}

size_t SetGlobalMemoryLimit(size_t bytes)
{
    return g_limit.exchange(bytes);
}

} // namespace platform
