// The analysis of a live block allocates nothing once the first block of a length has been seen.
#include <atomic>
#include <cstdint>
#include <memory>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "display/CDraw3DWave.h"
#include "platform/profile/Profile.h"

// The replacements below hand out malloc's memory and take it back with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace

// Counting replacements of the global allocation functions of this test program.
void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

TEST(GraphAllocation, SteadyStateBlocksAllocateNothing)
{
    platform::Profile::Instance().SetFile("");
    CDraw3DWave g;
    g.DataFormat = platform::MakePcmFormat(44100, 16, 2);
    g.HoldFlag = 1;
    g.bAverage = 1;
    g.AutoFlag = 1;
    g.WaveAutoScaleFlg = 1;
    g.ResetPeakHold();
    std::vector<uint8_t> block(32768 * 4);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7919 >> 3);
    PeakPair peaks[10];
    for (int mode = 0; mode < 5; ++mode) {
        g.DisplayMode = mode;
        g.BlockCount = 1;
        g_allocations = 0;
        g_counting = true;
        g.Analyze(block.data(), static_cast<int>(block.size()));   // tables for this length
        g_counting = false;
        if (mode == 1) {
            EXPECT_GT(g_allocations.load(), 0) << "the first spectrum of a length builds its tables";
        }
        g_allocations = 0;
        g_counting = true;
        for (int i = 0; i < 3; ++i) {
            ++g.BlockCount;
            g.Analyze(block.data(), static_cast<int>(block.size()));
            g.FindPeaks(10, peaks, g.ChannelBuf1, 0);
        }
        g_counting = false;
        EXPECT_EQ(g_allocations.load(), 0) << "display mode " << mode;
    }
}

namespace {
// Pages of [begin, end) that the process has touched (resident).
// Gives the whole pages of [begin, end) back to the system, so that they count again only once
// written (the allocator may hand out pages an earlier graph of this program wrote).
void ReleasePages(void* begin, void* end)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t a = (reinterpret_cast<uintptr_t>(begin) + page - 1) / page * page;
    const uintptr_t b = reinterpret_cast<uintptr_t>(end) / page * page;
    if (b > a)
        madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
}

size_t ResidentPages(const void* begin, const void* end)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t a = reinterpret_cast<uintptr_t>(begin) / page * page;
    const uintptr_t b = (reinterpret_cast<uintptr_t>(end) + page - 1) / page * page;
    std::vector<unsigned char> in((b - a) / page);
    if (mincore(reinterpret_cast<void*>(a), b - a, in.data()) != 0)
        return SIZE_MAX;
    size_t n = 0;
    for (unsigned char c : in)
        n += c & 1;
    return n;
}
} // namespace

TEST(GraphAllocation, PeakHoldTouchesOnlyTheBinsInUse)
{
    platform::Profile::Instance().SetFile("");
    auto g = std::make_unique<CDraw3DWave>();
    g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
    g->HoldFlag = 1;
    g->DisplayMode = 1;
    float* hold[] = {g->HoldBuf1, g->HoldBuf2};
    for (float* h : hold)
        ReleasePages(h, h + CDrawWave::kBufferFrames);
    g->ResetPeakHold();
    for (const float* h : hold)
        EXPECT_LE(ResidentPages(h, h + CDrawWave::kBufferFrames), 2u) << "the reset wrote the whole 8 MB";
    std::vector<uint8_t> block(4096 * 4);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i * 7919 >> 3);
    g->BlockCount = 1;
    g->Analyze(block.data(), static_cast<int>(block.size()));
    g->ResetPeakHold();
    // 2048 bins of 4 bytes: two pages, and a page either side.
    for (const float* h : hold)
        EXPECT_LE(ResidentPages(h, h + CDrawWave::kBufferFrames), 4u);
    EXPECT_EQ(g->HoldBuf1[2047], CDrawWave::kHoldFloor);
}
