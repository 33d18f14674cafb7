#pragma once
// Movable, zero-initialised memory blocks. A block is reached through its handle; its bytes
// through GlobalLock, which pins it until GlobalUnlock. A reallocation that fails leaves the
// old block and its bytes as they were.
#include <cstddef>

namespace platform {

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

HGLOBAL GlobalAllocZeroed(size_t bytes);
HGLOBAL GlobalReAllocZeroed(HGLOBAL block, size_t bytes);
void* GlobalLock(HGLOBAL block);
void GlobalUnlock(HGLOBAL block);
void GlobalFree(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);

// For tests: blocks larger than this many bytes cannot be had (0: no limit). Returns the old limit.
size_t SetGlobalMemoryLimit(size_t bytes);

} // namespace platform
