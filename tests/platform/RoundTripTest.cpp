// The comparison the sound tests make of a signal with its recording: only silence a whole number
// of graph periods long is stepped over, and only where it is allowed.
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "support/RoundTrip.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Noise(size_t n)
{
    std::mt19937 gen(3);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(gen() | 1);   // no zero byte: the cases place their own
    return b;
}

TEST(RoundTripComparison, StepsOverWholeSilentPeriodsOnlyWhereAllowed)
{
    const size_t period = 64, size = 4096;
    const Bytes signal = Noise(size);
    auto inserted = [&](size_t at, size_t zeros) {
        Bytes r(signal.begin(), signal.begin() + at);
        r.insert(r.end(), zeros, 0);
        r.insert(r.end(), signal.begin() + at, signal.end());
        return r;
    };
    auto replaced = [&](size_t at, size_t zeros) {
        Bytes r = signal;
        std::fill(r.begin() + at, r.begin() + at + zeros, 0);
        return r;
    };
    Bytes wrongByte = signal;
    wrongByte[1000] ^= 0x10;
    struct Case {
        const char* name;
        Bytes rec;
        size_t periodBytes;
        size_t same;
        int gaps;
    };
    const Case cases[] = {
        {"in step", signal, period, size, 0},
        {"a period of silence, the signal delayed", inserted(1000, period), period, size, 1},
        {"two periods of silence, the signal left out", replaced(1000, 2 * period), period, size, 1},
        {"silence where no graph misses periods", inserted(1000, period), 0, 1000, 0},
        {"silence shorter than a period", inserted(1000, period / 2), period, 1000, 0},
        {"a byte changed", wrongByte, period, 1000, 0},
        {"the recording ends early", Bytes(signal.begin(), signal.begin() + 3000), period, 3000, 0},
    };
    for (const Case& c : cases) {
        const testsupport::RoundTrip trip =
            testsupport::CompareRoundTrip(c.rec.data(), c.rec.size(), 0, signal.data(), size, c.periodBytes);
        EXPECT_EQ(trip.same, c.same) << c.name;
        EXPECT_EQ(trip.graphGaps, c.gaps) << c.name;
    }
}

} // namespace
