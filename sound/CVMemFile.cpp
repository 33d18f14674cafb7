/*
 * Keeps a byte stream in one block that grows in fixed steps, and stores captured sound in it lap
 * by lap. Write grows the block if needed, copies at the position Seek set and raises the end
 * mark. Read is bounded by that mark and leaves the write position alone.
 */
#include "sound/CVMemFile.h"

#include <algorithm>
#include <cstring>

int CVMemFile::Allocate()
{
    platform::HGLOBAL block = platform::GlobalAllocZeroed(kInitialCapacity);
    if (!block)
        return 0;
    // The old block goes only once the new one exists, so a failed allocation leaves the stream as
    // it was.
    if (m_hBlock)
        platform::GlobalFree(m_hBlock);
    m_hBlock = block;
    m_nCapacity = kInitialCapacity;
    m_nEnd.store(0, std::memory_order_release);
    m_nWritePos = 0;
    return 1;
}

int CVMemFile::Free()
{
    platform::GlobalFree(m_hBlock);
    m_hBlock = nullptr;
    m_nCapacity = 0;
    m_nEnd.store(0, std::memory_order_release);
    m_nWritePos = 0;
    return 1;
}

int CVMemFile::Grow(int64_t size)
{
    if (size < m_nCapacity)
        return 1;
    int64_t capacity = m_nCapacity;
    // Capacity ends strictly above size: 44000000 asked of a 44000000-byte block gives 44300000.
    while (capacity <= size)
        capacity += kGrowthStep;
    if (capacity > INT32_MAX)
        return 0;
    platform::HGLOBAL block = platform::GlobalReAllocZeroed(m_hBlock, static_cast<size_t>(capacity));
    if (!block)
        return 0;
    m_hBlock = block;
    m_nCapacity = static_cast<int32_t>(capacity);
    return 1;
}

int32_t CVMemFile::Seek(int32_t offset, int origin)
{
    switch (origin) {
    case 0: m_nWritePos = offset; break;
    case 1: m_nWritePos += offset; break;
    case 2: m_nWritePos = m_nEnd.load(std::memory_order_relaxed) + offset; break;
    default: break;
    }
    return m_nWritePos;
}

int32_t CVMemFile::Write(const void* bytes, int32_t length)
{
    // Seek checks no range, so a negative position is turned away here.
    if (length < 1 || m_nWritePos < 0)
        return 0;
    if (!Grow(static_cast<int64_t>(m_nWritePos) + length))
        return 0;
    auto* p = static_cast<uint8_t*>(platform::GlobalLock(m_hBlock));
    std::memcpy(p + m_nWritePos, bytes, static_cast<size_t>(length));
    platform::GlobalUnlock(m_hBlock);
    m_nWritePos += length;
    // After a wrap the end stays put, so the previous lap's bytes above the write position remain
    // readable.
    if (m_nWritePos > m_nEnd.load(std::memory_order_relaxed))
        m_nEnd.store(m_nWritePos, std::memory_order_release);
    return length;
}

int32_t CVMemFile::Read(int32_t position, void* buffer, int32_t length) const
{
    int32_t end = m_nEnd.load(std::memory_order_acquire);
    if (length < 1 || position < 0 || position > end || !m_hBlock)
        return 0;
    length = std::min(length, end - position);
    if (length < 1)
        return 0;
    auto* p = static_cast<const uint8_t*>(platform::GlobalLock(m_hBlock));
    std::memcpy(buffer, p + position, static_cast<size_t>(length));
    platform::GlobalUnlock(m_hBlock);
    return length;
}

void StoreInRing(CVMemFile& ring, std::atomic<int32_t>& writePos, std::atomic<int32_t>& wrapped,
                 const void* bytes, int32_t length)
{
    int32_t pos = writePos.load(std::memory_order_relaxed);
    ring.Seek(pos, 0);
    ring.Write(bytes, length);
    pos += length;
    // A buffer is never split: 20000 bytes at 39990000 reach 40010000, and the next starts at 0.
    if (pos > kRingLapBytes) {
        // Set before the position, so a reader that acquires the restarted position also sees the
        // flag.
        wrapped.store(1, std::memory_order_release);
        pos = 0;
    }
    writePos.store(pos, std::memory_order_release);
}
