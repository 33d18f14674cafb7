#pragma once
// Large zero-filled buffers taken straight from the system's pages: a page costs memory only once
// it is written, and nothing is cleared up front (a buffer of tens of megabytes that is never used
// costs nothing; a sanitizer build does not walk its every byte).
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct PagesRelease {
    size_t bytes = 0;
    void operator()(uint8_t* pages) const;
};
using ZeroedPages = std::unique_ptr<uint8_t[], PagesRelease>;

// Throws std::bad_alloc when the system has no room for it, as new does.
ZeroedPages AllocateZeroedPages(size_t bytes);

} // namespace platform
