// The per-bin loops give the values of their plain rules at every length, whatever lanes run them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "display/BinLoops.h"

namespace {

// Repeatable pseudo-random values: the same n and seed give the same vector. The unsigned
// arithmetic wraps by definition, and the shift leaves 24 bits, so the cast to int stays
// non-negative. Results lie between -10000/37 and 10000/37, about 270 either way.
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
    // Lengths on and beside multiples of four and eight, and zero, so full lanes, leftovers and
    // empty input all occur.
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
            // The older average weighs three parts and the new value one: 8 in a and 4 in b give
            // (24 + 4) / 4 = 7 in both. The comparison is exact, so the loop has to round as this
            // formula does.
            expectedB[i] = (3.0f * expectedA[i] + expectedB[i]) / 4.0f;
            expectedA[i] = expectedB[i];
        }
        AverageInto(b.data(), a.data(), n, 4);
        EXPECT_EQ(b, expectedB) << n;
        EXPECT_EQ(a, expectedA) << n;

        for (int from : {0, 1, 2}) {
            float hi = -1e20f, lo = 1e20f;
            // The last index is inclusive. With from past it, as for n = 1 and from = 1, the range
            // is empty and both extremes keep their starting values.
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

TEST(BinLoops, RunExtremesFollowThePlainLoopOverRunsOfEveryLength)
{
    // Runs of 1 to 40 values one after the other, some with a value that is no number first,
    // inside or last: such a value never becomes an extreme unless it opens the run.
    std::vector<int> starts{0};
    for (int length = 1; length <= 40; ++length)
        for (int copy = 0; copy < 3; ++copy)
            starts.push_back(starts.back() + length);
    auto v = Values(starts.back(), 5);
    // Every fourth run gets one NaN, at an offset that moves on by one each time: run 0 holds
    // nothing else, run 4 has it last of two, run 12 fourth of five.
    for (size_t k = 0; k + 1 < starts.size(); k += 4)
        v[starts[k] + (k / 4) % (starts[k + 1] - starts[k])] = std::nanf("");
    // The last entry of starts is the end of the last run, not a run of its own.
    const int runs = static_cast<int>(starts.size()) - 1;
    std::vector<float> hi(runs), lo(runs);
    RunExtremes(v.data(), starts.data(), runs, hi.data(), lo.data());
    for (int k = 0; k < runs; ++k) {
        float h = v[starts[k]], l = h;
        for (int i = starts[k] + 1; i < starts[k + 1]; ++i) {
            // The argument order matters: a comparison with NaN is false and std::max then returns
            // its first argument, so a later NaN is skipped while a NaN in h stays.
            h = std::max(h, v[i]);
            l = std::min(l, v[i]);
        }
        SCOPED_TRACE(testing::Message() << "run " << k << " of " << starts[k + 1] - starts[k] << " values");
        // NaN is unequal even to itself, so EXPECT_EQ could not confirm this case.
        if (std::isnan(h)) {
            EXPECT_TRUE(std::isnan(hi[k]) && std::isnan(lo[k]));
        } else {
            EXPECT_EQ(hi[k], h);
            EXPECT_EQ(lo[k], l);
        }
    }
}
