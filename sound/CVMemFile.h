#pragma once
// A growable in-memory byte stream on one movable block; the engine's capture ring. One thread
// writes (and alone moves the write position); another reads at positions of its own. The end
// is published after the bytes it covers, so a reader that takes it sees complete bytes below.
#include <atomic>
#include <cstdint>

#include "platform/memory/GlobalMemory.h"

class CVMemFile {
public:
    static constexpr int32_t kInitialCapacity = 44000000;
    static constexpr int32_t kGrowthStep = 300000;

    CVMemFile() = default;
    // The block is released by Free, not here (the engine frees it when capture stops).
    virtual ~CVMemFile() = default;
    CVMemFile(const CVMemFile&) = delete;
    CVMemFile& operator=(const CVMemFile&) = delete;

    int Allocate();
    int Free();
    int Grow(int64_t size);
    // origin 0: from the start, 1: from the write position, 2: from the end.
    int32_t Seek(int32_t offset, int origin);
    int32_t Write(const void* bytes, int32_t length);
    // Reads at the caller's own position; never moves the write position.
    int32_t Read(int32_t position, void* buffer, int32_t length) const;
    int32_t GetLength() const { return m_nEnd.load(std::memory_order_acquire); }
    int32_t GetCapacity() const { return m_nCapacity; }
    bool IsAllocated() const { return m_hBlock != nullptr; }

private:
    std::atomic<int32_t> m_nEnd{0};
    int32_t m_nCapacity = 0;
    platform::HGLOBAL m_hBlock = nullptr;
    int32_t m_nWritePos = 0;
};

// The engine's writer side of the ring: a lap ends once more than this many bytes were written
// in it; the next buffer then goes to the start of the block.
constexpr int32_t kRingLapBytes = 40000000;

// Stores one filled input buffer at the ring write position and applies the wrap rule. The
// position and the wrapped flag are published after the bytes.
void StoreInRing(CVMemFile& ring, std::atomic<int32_t>& writePos, std::atomic<int32_t>& wrapped,
                 const void* bytes, int32_t length);
