// The per-bin loops give the values of their plain rules at every length, whatever lanes run them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "display/BinLoops.h"

namespace {

std::vector<float> Values(int n, uint32_t seed)
{
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int>(seed >> 8) % 20001 - 10000) / 37.0f;
    }
    return v;
}

} // namespace

TEST(BinLoops, EveryLengthFollowsThePlainRule)
{
    for (int n : {0, 1, 3, 4, 7, 8, 9, 13, 16, 29, 100}) {
        const auto spectrum = Values(n, 1 + n);
        auto hold = Values(n, 99 + n);
        auto expectedHold = hold;
        for (int i = 0; i < n; ++i)
            if (spectrum[i] > expectedHold[i])
                expectedHold[i] = spectrum[i];
        HoldPeaks(hold.data(), spectrum.data(), n);
        EXPECT_EQ(hold, expectedHold) << n;

        auto b = spectrum, a = Values(n, 7 + n);
        auto expectedB = b, expectedA = a;
        for (int i = 0; i < n; ++i) {
            expectedB[i] = (3.0f * expectedA[i] + expectedB[i]) / 4.0f;
            expectedA[i] = expectedB[i];
        }
        AverageInto(b.data(), a.data(), n, 4);
        EXPECT_EQ(b, expectedB) << n;
        EXPECT_EQ(a, expectedA) << n;

        for (int from : {0, 1, 2}) {
            float hi = -1e20f, lo = 1e20f;
            WidenExtremes(spectrum.data(), from, n - 1, hi, lo);
            if (from < n) {
                EXPECT_EQ(hi, *std::max_element(spectrum.begin() + from, spectrum.end())) << n << " from " << from;
                EXPECT_EQ(lo, *std::min_element(spectrum.begin() + from, spectrum.end())) << n << " from " << from;
            } else {
                EXPECT_EQ(hi, -1e20f);
                EXPECT_EQ(lo, 1e20f);
            }
        }
    }
}
