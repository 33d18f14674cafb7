/*
 * Checks the wavelet filter bank in two ways: against a slow double-precision model built from the
 * same filter descriptors, and by properties that need no model, such as round trips, band
 * positions and tones. The model helpers come first: one analysis or synthesis level is evaluated
 * directly as a sum, and ReferenceTransform chains the levels as the bank does. The tests share
 * one bank for the whole suite, so its work buffers carry leftovers from call to call and no
 * result may depend on them.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transforms/CWaveletFilterBank.h"
#include "transforms/VectorSupport.h"
#include "support/RandomBlock.h"

namespace {

// These are positions in the bank's filter table and in WaveletNames, so reordering either one
// means changing them here.
constexpr int BattleLemarie = 0;
constexpr int Haar = 11;
constexpr int Spline24 = 14;
constexpr int Spline37 = 16;

using testsupport::RandomBlock;

float MaxDifference(const std::vector<float>& a, const std::vector<float>& b, int count)
{
    float m = 0;
    for (int i = 0; i < count; i++)
        m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

// The remainder of a negative number is negative in C++, hence the added len and the second
// remainder: -1 with len 8 gives -1, then 7, and 3 gives 3, then 11, then 3 again.
int Wrap(long m, int len) { return static_cast<int>(((m % len) + len) % len); }

// One analysis level straight from its definition, in double precision.
std::vector<double> AnalysisLevel(const WaveletFilter& f, const std::vector<double>& x)
{
    const int len = static_cast<int>(x.size());
    const int half = len / 2;
    std::vector<double> out(len);
    for (int k = 0; k < half; k++) {
        double low = 0, high = 0;
        // A filter longer than the level simply wraps several times: with 24 taps and len 2, each
        // sample is read twelve times.
        for (int j = 0; j < f.AnalysisCount; j++)
            low += f.AnalysisCoef[j] * x[Wrap(2 * k - f.AnalysisLowStart + j, len)];
        // The high-pass is the synthesis low-pass read backwards with alternating signs, the first
        // one negative. For Haar this gives 0.7071 * (x[1] - x[0]), so a rising pair has a
        // positive detail value.
        for (int j = 0; j < f.SynthesisCount; j++)
            high += (j % 2 ? 1.0 : -1.0) * f.SynthesisCoef[f.SynthesisCount - 1 - j] *
                    x[Wrap(2 * k - f.AnalysisHighStart + j, len)];
        out[k] = low;
        out[half + k] = high;
    }
    // The last value of an odd level has no output pair and is carried over, although taps that
    // wrap around still read it.
    if (len % 2)
        out[len - 1] = x[len - 1];
    return out;
}

// Adds each coefficient's contribution to the outputs it reaches, which is why the output has to
// start at zero. ReferenceTransform calls it with powers of two only, so an odd length never
// arises here.
std::vector<double> SynthesisLevel(const WaveletFilter& f, const std::vector<double>& c)
{
    const int len = static_cast<int>(c.size());
    const int half = len / 2;
    std::vector<double> out(len, 0.0);
    for (int k = 0; k < half; k++) {
        for (int j = 0; j < f.SynthesisCount; j++)
            out[Wrap(2 * k + j - f.SynthesisLowStart, len)] += f.SynthesisCoef[j] * c[k];
        for (int j = 0; j < f.AnalysisCount; j++)
            out[Wrap(2 * k + j - f.SynthesisHighStart, len)] +=
                (j % 2 ? 1.0 : -1.0) * f.AnalysisCoef[f.AnalysisCount - 1 - j] * c[half + k];
    }
    return out;
}

// The multilevel transform from its definition: analysis levels n, n/2, ... down to 2 (or 3),
// synthesis levels 2, 4, ... up to n.
std::vector<double> ReferenceTransform(const WaveletFilter& f, const std::vector<float>& in, bool forward)
{
    const int n = static_cast<int>(in.size());
    std::vector<double> x(in.begin(), in.end());
    // Each level rewrites only the first len entries; the details stored behind them by larger
    // levels stay as they are.
    auto level = [&](int len) {
        std::vector<double> part(x.begin(), x.begin() + len);
        part = forward ? AnalysisLevel(f, part) : SynthesisLevel(f, part);
        std::copy(part.begin(), part.end(), x.begin());
    };
    // Forward halves with truncation, so 100 runs levels 100, 50, 25, 12, 6 and 3. The inverse
    // doubles from 2 and stops at 64, leaving entries 64 to 99 alone. The two therefore undo each
    // other only when n is a power of two.
    if (forward)
        for (int len = n; len >= 2; len /= 2)
            level(len);
    else
        for (int len = 2; len <= n; len *= 2)
            level(len);
    return x;
}

double Energy(const std::vector<float>& v, int from, int to)
{
    double e = 0;
    for (int i = from; i < to; i++)
        e += static_cast<double>(v[i]) * v[i];
    return e;
}

}  // namespace

// The bank is static so that its work buffer is allocated once, before the first test, and freed
// after the last.
class WaveletBank : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bank = new CWaveletFilterBank; }
    static void TearDownTestSuite() { delete bank; }
    static CWaveletFilterBank* bank;
};
CWaveletFilterBank* WaveletBank::bank = nullptr;

TEST_F(WaveletBank, NamesAndDescriptors)
{
    EXPECT_STREQ(WaveletNames[0], "Battle Lemarie");
    EXPECT_STREQ(WaveletNames[12], "Pseudocieflet44");
    EXPECT_STREQ(WaveletNames[16], "Spline37");
    // The columns follow the argument order of the bank's filter table: the two tap counts, then
    // the low and high starts for analysis and for synthesis.
    struct Row { int a, b, als, ahs, sls, shs; } rows[WaveletCount] = {
        {24, 24, 11, 11, 11, 11}, {6, 8, 2, 2, 4, 2}, {6, 6, 3, 1, 3, 1}, {12, 12, 6, 4, 6, 4},
        {18, 18, 6, 10, 6, 10}, {4, 4, 1, 1, 1, 1}, {6, 6, 1, 3, 1, 3}, {8, 8, 1, 5, 1, 5},
        {10, 10, 1, 7, 1, 7}, {12, 12, 1, 9, 1, 9}, {20, 20, 2, 16, 2, 16}, {2, 2, 0, 0, 0, 0},
        {14, 8, 6, 2, 4, 6}, {6, 4, 2, 0, 2, 2}, {10, 4, 4, 0, 2, 4}, {4, 8, 1, 3, 3, 1}, {4, 16, 1, 7, 7, 1}};
    for (int w = 0; w < WaveletCount; w++) {
        const WaveletFilter& f = bank->GetFilter(w);
        EXPECT_EQ(f.AnalysisCount, rows[w].a) << w;
        EXPECT_EQ(f.SynthesisCount, rows[w].b) << w;
        EXPECT_EQ(f.AnalysisLowStart, rows[w].als) << w;
        EXPECT_EQ(f.AnalysisHighStart, rows[w].ahs) << w;
        EXPECT_EQ(f.SynthesisLowStart, rows[w].sls) << w;
        EXPECT_EQ(f.SynthesisHighStart, rows[w].shs) << w;
        // Low-pass taps that sum to the square root of 2 on both sides keep the mean of a block
        // through a round trip. With 1.4021292 on the synthesis side, Spline37 shrinks the mean to
        // about 0.9915 of itself at each level.
        double sa = 0, sb = 0;
        for (int j = 0; j < f.AnalysisCount; j++)
            sa += f.AnalysisCoef[j];
        for (int j = 0; j < f.SynthesisCount; j++)
            sb += f.SynthesisCoef[j];
        EXPECT_NEAR(sa, 1.4142135, 2e-6) << w;
        EXPECT_NEAR(sb, w == Spline37 ? 1.4021292 : 1.4142135, 2e-6) << w;
    }
    // Comparing addresses proves that an index outside the table yields the default entry itself,
    // not merely equal numbers.
    EXPECT_EQ(&bank->GetFilter(17), &bank->GetFilter(Spline24));
    EXPECT_EQ(&bank->GetFilter(-1), &bank->GetFilter(Spline24));
}

TEST_F(WaveletBank, FifteenWaveletsReconstructAndTwoOnlyApproximately)
{
    for (int w = 0; w < WaveletCount; w++) {
        const bool approximate = w == BattleLemarie || w == Spline37;
        // Only powers of two can be undone. Lengths 2, 4 and 8 stay in the plain loops, while 32
        // is the shortest whose first level, with 16 outputs per half, qualifies for the vector
        // code.
        for (int n : {2, 4, 8, 32, 256, 4096, 16384}) {
            const std::vector<float> block = RandomBlock(n, n + w);
            std::vector<float> coef(n), back(n);
            bank->Transform(block.data(), n, 1, w, coef.data());
            bank->Transform(coef.data(), n, 0, w, back.data());
            const float error = MaxDifference(block, back, n);
            if (approximate)
                EXPECT_LT(error, 0.02f * 200.0f) << WaveletNames[w] << " n " << n;
            else
                EXPECT_LT(error, 2e-4f) << WaveletNames[w] << " n " << n;
        }
    }
}

TEST_F(WaveletBank, ReconstructionOfTheLargestDisplayBlockInPlace)
{
    const int n = 2097152;
    for (int w : {5, 10, 12, 15}) {
        std::vector<float> block = RandomBlock(n, w);
        // The transforms overwrite block, so the comparison needs its own copy. Working in place
        // is allowed because each level reads its input into the work buffer, or computes there,
        // before it writes any output.
        const std::vector<float> original = block;
        bank->Transform(block.data(), n, 1, w, block.data());
        bank->Transform(block.data(), n, 0, w, block.data());
        EXPECT_LT(MaxDifference(block, original, n), 4e-4f) << WaveletNames[w];
    }
}

TEST_F(WaveletBank, TransformsFollowTheirDefinitionForEveryWaveletAndLength)
{
    for (int w = 0; w < WaveletCount; w++) {
        const WaveletFilter& f = bank->GetFilter(w);
        // The lengths mix both code paths and odd levels: 100 uses vectors for levels 100 and 50,
        // then plain loops from the odd 25 down, while 3 and 5 are odd from the start.
        for (int n : {2, 3, 5, 6, 16, 100, 1024}) {
            for (bool forward : {true, false}) {
                const std::vector<float> block = RandomBlock(n, 7 * n + w);
                std::vector<float> out(n, 0.0f);
                bank->Transform(block.data(), n, forward, w, out.data());
                const std::vector<double> ref = ReferenceTransform(f, block, forward);
                // The tolerance grows with the value, from 1e-4 at zero to 1e-2 at 99, because
                // single-precision rounding error scales with magnitude.
                for (int i = 0; i < n; i++)
                    ASSERT_NEAR(out[i], ref[i], 1e-4 * (1 + std::fabs(ref[i])))
                        << WaveletNames[w] << " n " << n << " forward " << forward << " entry " << i;
            }
        }
    }
}

TEST_F(WaveletBank, SmallCases)
{
    // By hand: (1 + 3) * 0.7071 = 2.8284 and (3 - 1) * 0.7071 = 1.4142, stored low value first.
    float pair[2] = {1.0f, 3.0f};
    bank->TransformLevel(bank->GetFilter(Haar), 1, pair, 2, pair);
    EXPECT_FLOAT_EQ(pair[0], 2.828427f);
    EXPECT_NEAR(pair[1], 1.414214f, 1e-6f);

    // A constant passes through three levels, 8, 4 and 2, each multiplying it by the square root
    // of 2, and ends up in entry 0; all the Haar differences cancel.
    std::vector<float> c(8, 2.5f), out(8);
    bank->Transform(c.data(), 8, 1, Haar, out.data());
    EXPECT_FLOAT_EQ(out[0], 2.5f * std::pow(2.0f, 1.5f));
    for (int i = 1; i < 8; i++)
        EXPECT_NEAR(out[i], 0.0f, 1e-6f) << i;

    // Both vectors hold a single float, so these lengths must return before anything is read or
    // written, including the copy that starts an inverse.
    std::vector<float> one = {4.0f}, untouched = {-9.0f};
    for (int n : {1, 0, -3}) {
        bank->Transform(one.data(), n, 1, Spline24, untouched.data());
        bank->Transform(one.data(), n, 0, Spline24, untouched.data());
    }
    EXPECT_EQ(untouched[0], -9.0f);

    const std::vector<float> block = RandomBlock(64, 3);
    std::vector<float> a(64), b(64), d(64);
    bank->Transform(block.data(), 64, 1, 17, a.data());
    bank->Transform(block.data(), 64, 1, -1, b.data());
    bank->Transform(block.data(), 64, 1, Spline24, d.data());
    EXPECT_EQ(a, d);
    EXPECT_EQ(b, d);
}

TEST_F(WaveletBank, ScaleLevelTakesItsBandOfTheLayout)
{
    // A level normally covers n / 2^(level + 1) up to twice that: 16384 at level 1 gives 4096 to
    // 8191. Level 12 starts at 0 instead, so it takes entries 0 to 3 rather than 2 and 3. A level
    // whose start would round down to 0 returns 0 and scales nothing.
    struct Case { int n, level, from, to, result; } cases[] = {
        {16384, 0, 8192, 16384, 1}, {16384, 1, 4096, 8192, 1}, {16384, 11, 4, 8, 1}, {16384, 12, 0, 4, 1},
        {16384, 13, 1, 2, 1}, {16384, 14, 0, 0, 0}, {16384, -1, 0, 0, 0}, {16384, 40, 0, 0, 0},
        {8, 0, 4, 8, 1}, {8, 2, 1, 2, 1}, {8, 3, 0, 0, 0}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        std::vector<float> v(std::max(c.n, 1), 1.0f);
        EXPECT_EQ(CWaveletFilterBank::ScaleLevel(c.n, v.data(), 0.5, c.level), c.result) << c.n << " " << c.level;
        for (int i = 0; i < c.n; i++)
            ASSERT_EQ(v[i], i >= c.from && i < c.to ? 0.5f : 1.0f) << c.n << " " << c.level << " " << i;
    }
    // Levels 0 .. 12 of a file-filter block scale every coefficient once.
    std::vector<float> v(16384, 1.0f);
    for (int level = 0; level <= 14; level++)
        CWaveletFilterBank::ScaleLevel(16384, v.data(), 2.0, level);
    // Entry 1 is doubled by level 12 and again by level 13, whose band is that one entry; level 14
    // is already empty.
    for (int i = 0; i < 16384; i++)
        ASSERT_EQ(v[i], i == 1 ? 4.0f : 2.0f) << i;
}

TEST_F(WaveletBank, TonesLandInTheirLevelsBand)
{
    const int n = 16384;
    const double rate = 48000;
    for (int w : {3, 4, 8, 10, 14}) {
        for (int level = 0; level <= 6; level++) {
            // The middle of the band rate/2^(level+2) .. rate/2^(level+1).
            const double hz = 0.75 * rate / std::pow(2.0, level + 1);
            std::vector<float> block(n), coef(n);
            for (int i = 0; i < n; i++)
                block[i] = static_cast<float>(50 * std::sin(2 * M_PI * hz * i / rate));
            bank->Transform(block.data(), n, 1, w, coef.data());
            // Level 0 expects its 18000 Hz tone in entries 8192 to 16383, level 6 its 281.25 Hz
            // tone in entries 128 to 255.
            const double inBand = Energy(coef, n >> (level + 1), n >> level);
            const double total = Energy(coef, 0, n);
            // Neighbouring filters overlap, so some energy always leaks out of the band. The share
            // is taken of the coefficients' own total because Spline24, with different analysis
            // and synthesis filters, does not preserve the energy of the input.
            EXPECT_GT(inBand, 0.8 * total) << WaveletNames[w] << " level " << level;
        }
    }
}

TEST_F(WaveletBank, FilteringKeepsBlocksOfAnyLengthWithUnitGains)
{
    const double unit[15] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int w = 0; w < WaveletCount; w++) {
        const bool approximate = w == BattleLemarie || w == Spline37;
        // Lengths 2 and 16384 are filtered directly in samples; the others are mirrored up to the
        // next power of two, 9000 to 16384 for instance. From the second wavelet on, short blocks
        // reuse a pad buffer still filled by longer ones.
        for (int n : {2, 3, 100, 1000, 16384, 16383, 9000}) {
            const std::vector<float> block = RandomBlock(n, n * 3 + w);
            std::vector<float> samples = block;
            bank->FilterSamples(samples.data(), n, w, unit, 15);
            EXPECT_LT(MaxDifference(block, samples, n), approximate ? 0.02f * 200.0f : 2e-4f) << WaveletNames[w] << " " << n;
        }
    }
}

TEST_F(WaveletBank, FilteringRemovesTheBandOfAZeroGain)
{
    const int n = 1000;   // a tail block: not a power of two
    const double rate = 44100;
    double gains[15] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    gains[0] = 0.0;       // 11025 .. 22050 Hz
    std::vector<float> low(n), high(n), mixed(n);
    for (int i = 0; i < n; i++) {
        low[i] = static_cast<float>(40 * std::sin(2 * M_PI * 1000 * i / rate));
        high[i] = static_cast<float>(40 * std::sin(2 * M_PI * 16000 * i / rate));
        mixed[i] = low[i] + high[i];
    }
    bank->FilterSamples(mixed.data(), n, 10, gains, 15);
    double residual = 0, signal = 0;
    // The 50 samples at either end are left out because the block is treated as periodic, and the
    // jump from its last sample to its first disturbs the edges. The residual counts damage to the
    // low tone as well as what is left of the high one.
    for (int i = 50; i < n - 50; i++) {
        residual += (mixed[i] - low[i]) * (mixed[i] - low[i]);
        signal += high[i] * high[i];
    }
    EXPECT_LT(residual, 0.05 * signal);
}

TEST_F(WaveletBank, InvalidLengthsTouchNothing)
{
    std::vector<float> in = RandomBlock(16, 1), out = RandomBlock(16, 2);
    const std::vector<float> in0 = in, out0 = out;
    // Zero gains make a mistaken run visible, since filtering would then wipe out the samples.
    const double gains[15] = {};
    // The vectors hold 16 floats, so each length must be refused before any access. For INT_MAX
    // the check must also come before the search for the next power of two, whose doubling would
    // overflow an int.
    for (int n : {-5, 0, 1, CWaveletFilterBank::MaxLength + 1, INT_MAX, INT_MIN}) {
        for (int forward : {0, 1}) {
            bank->Transform(in.data(), n, forward, 3, out.data());
            bank->TransformLevel(bank->GetFilter(3), forward, in.data(), n, out.data());
        }
        bank->FilterSamples(out.data(), n, 3, gains, 15);
    }
    EXPECT_EQ(in, in0);
    EXPECT_EQ(out, out0);
    EXPECT_EQ(CWaveletFilterBank::ScaleLevel(-16, out.data(), 0.0, 0), 0);
    EXPECT_EQ(out, out0);
}

TEST_F(WaveletBank, BaselineAndWideVectorsGiveTheSameBits)
{
    // Exact equality means that both vector widths must round alike, so the order in which taps
    // are summed matters. All three lengths are at least 32, which lets the first forward level
    // reach the vector code.
    for (int w : {0, 1, 10, 11, 16}) {
        for (int n : {64, 100, 4096}) {
            for (int forward : {1, 0}) {
                const std::vector<float> block = RandomBlock(n, n + w);
                std::vector<float> wide(n), baseline(n);
                bank->Transform(block.data(), n, forward, w, wide.data());
                vectors::LimitToBaseline(true);
                bank->Transform(block.data(), n, forward, w, baseline.data());
                // The limit is global state and is lifted before the assertion, because a failing
                // ASSERT_EQ leaves the test at once and would keep later tests on the baseline.
                vectors::LimitToBaseline(false);
                ASSERT_EQ(wide, baseline) << WaveletNames[w] << " " << n << " " << forward;
            }
        }
    }
}
