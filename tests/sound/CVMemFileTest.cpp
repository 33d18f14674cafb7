/*
 * Exercises a growable byte stream held in global memory, and the rule by which StoreInRing laps
 * over it. Write and Seek share one position, while Read takes its own offset and leaves that
 * position alone. The fixture allocates the block before each test and frees it afterwards, so
 * each of its tests starts with an empty stream. Tests that lower the global memory limit put the
 * old value back, since it would otherwise still bind later allocations.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/memory/GlobalMemory.h"
#include "sound/CVMemFile.h"

namespace {

// Values count up from start and wrap past 255, so a byte tells its offset: Pattern(100, 1) holds
// 61 at offset 60.
std::vector<uint8_t> Pattern(size_t n, uint8_t start)
{
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}

class CVMemFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ring.Allocate(), 1); }
    void TearDown() override { ring.Free(); }
    CVMemFile ring;
};

TEST_F(CVMemFileTest, WritesAndReadsAtOwnPositions)
{
    auto bytes = Pattern(100, 1);
    EXPECT_EQ(ring.Write(bytes.data(), 100), 100);
    EXPECT_EQ(ring.GetLength(), 100);

    // The filler 0xEE lies outside 1 to 100, so out[40] shows that a short read leaves the rest
    // untouched.
    std::vector<uint8_t> out(200, 0xEE);
    // More than lies before the end: only those bytes.
    EXPECT_EQ(ring.Read(60, out.data(), 200), 40);
    EXPECT_EQ(out[0], 61);
    EXPECT_EQ(out[39], 100);
    EXPECT_EQ(out[40], 0xEE);
    EXPECT_EQ(ring.Read(100, out.data(), 10), 0) << "a read at the end";
    EXPECT_EQ(ring.Read(101, out.data(), 10), 0);
    EXPECT_EQ(ring.Read(-1, out.data(), 10), 0);
    EXPECT_EQ(ring.Read(0, out.data(), 0), 0);
    // Reading never moved the writer.
    EXPECT_EQ(ring.Seek(0, 1), 100);
}

TEST_F(CVMemFileTest, EmptyWritesChangeNothing)
{
    auto bytes = Pattern(10, 1);
    ring.Write(bytes.data(), 10);
    EXPECT_EQ(ring.Write(bytes.data(), 0), 0);
    EXPECT_EQ(ring.Write(bytes.data(), -5), 0);
    EXPECT_EQ(ring.GetLength(), 10);
    EXPECT_EQ(ring.Seek(0, 1), 10);
}

TEST_F(CVMemFileTest, SeeksFromEachOrigin)
{
    auto bytes = Pattern(1000, 0);
    ring.Write(bytes.data(), 1000);
    EXPECT_EQ(ring.Seek(300, 0), 300);
    EXPECT_EQ(ring.Seek(-100, 1), 200);
    EXPECT_EQ(ring.Seek(-250, 2), 750);
    // Overwriting inside the stream keeps its end.
    ring.Write(bytes.data(), 10);
    // The write covers 750 to 759, short of the end at 1000.
    EXPECT_EQ(ring.GetLength(), 1000);
}

TEST_F(CVMemFileTest, GrowthThatCannotBeHadKeepsBlockAndBytes)
{
    auto bytes = Pattern(50, 7);
    ring.Write(bytes.data(), 50);
    size_t old = platform::SetGlobalMemoryLimit(CVMemFile::kInitialCapacity);
    EXPECT_EQ(ring.Grow(CVMemFile::kInitialCapacity + 1), 0);
    // Ten bytes remain in the block, so the 50-byte write needs 40 more than the limit allows.
    // Seeking past the end leaves the length at 50.
    ring.Seek(CVMemFile::kInitialCapacity - 10, 0);
    EXPECT_EQ(ring.Write(bytes.data(), 50), 0) << "a write that needs a larger block";
    platform::SetGlobalMemoryLimit(old);
    EXPECT_EQ(ring.GetCapacity(), CVMemFile::kInitialCapacity);
    EXPECT_EQ(ring.GetLength(), 50);
    std::vector<uint8_t> out(50);
    ASSERT_EQ(ring.Read(0, out.data(), 50), 50);
    EXPECT_EQ(out, bytes);

    // With memory to be had it grows by whole steps past the size asked for.
    EXPECT_EQ(ring.Grow(CVMemFile::kInitialCapacity), 1);
    EXPECT_EQ(ring.GetCapacity(), CVMemFile::kInitialCapacity + CVMemFile::kGrowthStep);
    ASSERT_EQ(ring.Read(0, out.data(), 50), 50);
    EXPECT_EQ(out, bytes);
}

// Uses no fixture, because SetUp would allocate the block before the limit is lowered.
TEST(CVMemFileAllocation, FailsWhenTheBlockCannotBeHad)
{
    CVMemFile ring;
    size_t old = platform::SetGlobalMemoryLimit(1000);
    EXPECT_EQ(ring.Allocate(), 0);
    EXPECT_FALSE(ring.IsAllocated());
    platform::SetGlobalMemoryLimit(old);
}

// The largest device buffer: laps end between 40,000,001 bytes and one buffer more, inside the
// initial block, and the buffer after the lap lands at offset 0.
TEST_F(CVMemFileTest, TheWrapRuleStartsANewLapAtTheStart)
{
    const int32_t n = 49152;
    std::atomic<int32_t> pos{0}, wrapped{0};
    auto buf = Pattern(n, 0);
    int32_t written = 0;
    while (!wrapped.load()) {
        // Stamps each buffer with its index modulo 256, so the last one can be recognised after
        // the lap.
        buf[0] = static_cast<uint8_t>(written / n);
        StoreInRing(ring, pos, wrapped, buf.data(), n);
        written += n;
    }
    EXPECT_GT(written, kRingLapBytes);
    EXPECT_LE(written, kRingLapBytes + n);
    EXPECT_EQ(pos.load(), 0);
    EXPECT_EQ(ring.GetLength(), written);
    EXPECT_EQ(ring.GetCapacity(), CVMemFile::kInitialCapacity) << "the block never grows";

    buf[0] = 0xAB;
    StoreInRing(ring, pos, wrapped, buf.data(), n);
    EXPECT_EQ(pos.load(), n);
    EXPECT_EQ(ring.GetLength(), written) << "the end stays at the first lap's extent";
    uint8_t first = 0;
    ring.Read(0, &first, 1);
    EXPECT_EQ(first, 0xAB);
    uint8_t lastOfLap = 0;
    ring.Read(written - n, &lastOfLap, 1);
    // With a lap of 40,000,000 bytes, 814 buffers are written; the last has index 813, stamped as
    // 45.
    EXPECT_EQ(lastOfLap, static_cast<uint8_t>(written / n - 1));
}

} // namespace
