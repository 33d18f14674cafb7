/*
 * Checks the transforms of CFFTCalc against a discrete Fourier transform summed from its
 * definition in double precision. The helpers build the expected values in steps: the window
 * factor, the windowed block centred in its padded length, then the magnitudes of chosen bins.
 * Small sizes are compared in every bin, large ones on sampled bins or with pure tones, as the
 * direct sum costs bins times length. Other tests cover refused sizes, reuse of one object, the
 * tables, the speed count under a scripted clock and equal bits with and without the vector limit.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "transforms/CFFTCalc.h"
#include "transforms/VectorSupport.h"
#include "support/RandomBlock.h"

namespace {

constexpr double Angle = 6.283184;   // the program's angle constant, also in the windows

using testsupport::RandomBlock;

// The window factor of sample i, computed from its definition in double precision.
double WindowFactor(int i, int n, int window)
{
    if (window < 0 || window > 3)
        return 1.0;
    // With n = 2 both samples are ends, so each of the four windows clears the whole block.
    if (i == 0 || i == n - 1)
        return 0.0;
    const int h = n / 2;
    // k counts outward from the centre, starting at 1 on both sides: for n = 16, samples 7 and 8
    // have k = 1, samples 1 and 14 have k = 7. The triangular window then gives 0.875 and 0.125.
    const int k = i < h ? h - i : i - h + 1;
    const double x = k * Angle / n;
    switch (window) {
    case 0: return 0.5 + 0.5 * std::cos(x);
    case 1: return 0.54 + 0.46 * std::cos(x);
    case 2: return 0.42 + 0.5 * std::cos(x) + 0.08 * std::cos(2 * x);
    default: return 1.0 - k * 2.0 / n;
    }
}

// The windowed block centred in its padded length, in double precision.
std::vector<double> PaddedReference(const std::vector<float>& block, int window, int paddedLength)
{
    const int n = static_cast<int>(block.size());
    std::vector<double> x(paddedLength, 0.0);
    // A block of 8 in a length of 16 starts at 4, with four zeros on each side.
    const int offset = (paddedLength - n) / 2;
    for (int i = 0; i < n; i++)
        x[offset + i] = block[i] * WindowFactor(i, n, window);
    return x;
}

// |DFT(x)[k]| x scale for the bins asked for, directly from the definition.
std::vector<double> DftMagnitudes(const std::vector<double>& x, const std::vector<int>& bins, double scale)
{
    const int m = static_cast<int>(x.size());
    std::vector<double> cosine(m), sine(m);
    for (int i = 0; i < m; i++) {
        cosine[i] = std::cos(2 * M_PI * i / m);
        sine[i] = std::sin(2 * M_PI * i / m);
    }
    std::vector<double> out;
    for (int k : bins) {
        double re = 0, im = 0;
        // phase is k * i modulo m, carried along by addition, so the sums read cosines and sines
        // from the tables and the index stays below m.
        long long phase = 0;
        for (int i = 0; i < m; i++) {
            re += x[i] * cosine[phase];
            im -= x[i] * sine[phase];
            phase = (phase + k) % m;
        }
        out.push_back(std::hypot(re, im) * scale);
    }
    return out;
}

std::vector<int> AllBins(int count)
{
    std::vector<int> bins(count);
    for (int i = 0; i < count; i++)
        bins[i] = i;
    return bins;
}

double MaxAbs(const std::vector<double>& v)
{
    double m = 0;
    for (double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

}  // namespace

TEST(CFFTCalc, SpectraMatchADoublePrecisionDftForEverySizeWindowAndPadding)
{
    CFFTCalc fft;
    for (int n : {2, 4, 8, 16, 32, 128, 512, 1024}) {
        // Windows -1, 4 and 5 stand for numbers outside the known range and must leave the block
        // as it is; likewise a zero value of 3 adds no padding.
        for (int window = -1; window <= 5; window++) {
            for (int zero = 0; zero <= 3; zero++) {
                for (int forward = 0; forward <= 1; forward++) {
                    const std::vector<float> block = RandomBlock(n, n * 31 + window * 7 + zero);
                    const int m = CFFTCalc::PaddedLength(n, zero);
                    // Spectrum works in place, so the array has the padded length from the start.
                    // The large filler beyond the block would show in the bins if the padding did
                    // not overwrite it.
                    std::vector<float> values(m, 12345.0f);
                    std::copy(block.begin(), block.end(), values.begin());
                    ASSERT_EQ(fft.Spectrum(values.data(), n, window, zero, forward), m / 2);
                    // One reference serves both directions: for real input, turning the sign of
                    // the exponent only conjugates the result and keeps its magnitude. Only the
                    // scale differs, 2 / m forward and 1 backward.
                    const std::vector<double> ref = DftMagnitudes(PaddedReference(block, window, m), AllBins(m / 2),
                                                                  forward ? 2.0 / m : 1.0);
                    // The tolerance follows the largest bin but never falls below 2e-6, which is
                    // needed where the window clears the block and the reference is all zero.
                    const double tolerance = 2e-6 * std::max(MaxAbs(ref), 1.0);
                    for (int i = 0; i < m / 2; i++)
                        ASSERT_NEAR(values[i], ref[i], tolerance)
                            << "n " << n << " window " << window << " zero " << zero << " forward " << forward
                            << " bin " << i;
                }
            }
        }
    }
}

TEST(CFFTCalc, LargeSpectraMatchTheDftOnSampledBins)
{
    CFFTCalc fft;
    // The cases with zero = 2 reach 2097152 points, the largest length: the first of them is only
    // doubled there, the last not padded at all.
    struct Case { int n, window, zero; } cases[] = {
        {32768, 0, 0}, {65536, 2, 1}, {1048576, 1, 2}, {2097152, 3, 0}, {2097152, 0, 2},
    };
    for (const Case& c : cases) {
        const std::vector<float> block = RandomBlock(c.n, c.n + c.window);
        const int m = CFFTCalc::PaddedLength(c.n, c.zero);
        std::vector<float> values(m);
        std::copy(block.begin(), block.end(), values.begin());
        ASSERT_EQ(fft.Spectrum(values.data(), c.n, c.window, c.zero, 1), m / 2);
        // The bins next to both ends and around the middle are picked by hand, the rest are spread
        // over the range. For m = 32768 the loop adds bins 1214 to 14578; its factor stays below
        // 444 / 499, so the modulo does not come into play.
        std::vector<int> bins = {0, 1, 2, 3, m / 4 - 1, m / 4, m / 4 + 1, m / 2 - 2, m / 2 - 1};
        for (int i = 1; i <= 12; i++)
            bins.push_back(static_cast<int>(static_cast<long long>(m / 2) * i * 37 / 499 % (m / 2)));
        const std::vector<double> ref = DftMagnitudes(PaddedReference(block, c.window, m), bins, 2.0 / m);
        // Noise of this level has bins of about 100 / sqrt(m); rounding of the float transform grows
        // with log2(m).
        const double tolerance = 2e-4 * 100.0 / std::sqrt(static_cast<double>(m)) + 1e-6;
        for (size_t i = 0; i < bins.size(); i++)
            EXPECT_NEAR(values[bins[i]], ref[i], tolerance) << "n " << c.n << " bin " << bins[i];
    }
}

TEST(CFFTCalc, ExactBinTonesAtTheLargestSizesShowTheirAmplitude)
{
    CFFTCalc fft;
    for (int n : {1048576, 2097152}) {
        // Each tone makes a whole number of periods in the block, so without a window its energy
        // stays in one bin and the others can be held to near zero. The bins reach from the lowest
        // to the last one returned.
        for (int bin : {1, 1000, n / 4 + 3, n / 2 - 1}) {
            std::vector<float> values(n);
            for (int i = 0; i < n; i++)
                values[i] = static_cast<float>(37.5 * std::cos(2 * M_PI * static_cast<double>(bin) * i / n) + 4.0);
            ASSERT_EQ(fft.Spectrum(values.data(), n, FFTWindowRectangle, FFTZeroNone, 1), n / 2);
            EXPECT_NEAR(values[bin], 37.5, 2e-3) << n << " " << bin;
            EXPECT_NEAR(values[0], 8.0, 2e-3) << n << " " << bin;   // a constant c shows as 2c in bin 0
            float others = 0;
            for (int i = 1; i < n / 2; i++)
                if (i != bin)
                    others = std::max(others, values[i]);
            EXPECT_LT(others, 2e-3) << n << " " << bin;
        }
    }
}

TEST(CFFTCalc, InvalidSizesYieldNoBinsAndLeaveTheValuesUntouched)
{
    CFFTCalc fft;
    // Beyond the largest block the array is short: nothing may read or write it.
    for (int n : {0, 1, 3, 6, 1000, 1025, -2, -8, 2097153, 4194304, 1 << 30}) {
        // For sizes up to the largest the array has at least 8 values, so that zero and negative
        // sizes also come with real memory whose content can be compared.
        const int size = n > CFFTCalc::MaxPoints ? 16 : std::max(n, 8);
        std::vector<float> values = RandomBlock(size, 5);
        const std::vector<float> before = values;
        for (int zero = 0; zero <= 2; zero++)
            EXPECT_EQ(fft.Spectrum(values.data(), n, FFTWindowHanning, zero, 1), 0) << n;
        EXPECT_EQ(values, before) << n;
    }
}

TEST(CFFTCalc, TwoPointBlocks)
{
    CFFTCalc fft;
    // Both samples are window ends with factor 0, so the single bin is exactly zero.
    for (int window = 0; window <= 3; window++) {
        float values[2] = {3.0f, 5.0f};
        ASSERT_EQ(fft.Spectrum(values, 2, window, FFTZeroNone, 1), 1);
        EXPECT_EQ(values[0], 0.0f) << window;
    }
    // Without a window the one bin is the magnitude of the sum times 2 / 2: 3 - 5.5 gives 2.5, the
    // sign being lost.
    float values[2] = {3.0f, -5.5f};
    ASSERT_EQ(fft.Spectrum(values, 2, FFTWindowRectangle, FFTZeroNone, 1), 1);
    EXPECT_FLOAT_EQ(values[0], 2.5f);
}

TEST(CFFTCalc, ZeroPaddingCentresTheBlockAndStaysWithinTheLargestBlock)
{
    CFFTCalc fft;
    // The filler -1 tells padding that was written as zero from places that were never touched.
    std::vector<float> v(16, -1.0f);
    for (int i = 0; i < 8; i++)
        v[i] = i + 1.0f;
    ASSERT_EQ(fft.ZeroPad(v.data(), 8, FFTZeroTwice), 16);
    EXPECT_EQ(v, (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}));

    std::vector<float> w(32, -1.0f);
    for (int i = 0; i < 8; i++)
        w[i] = i + 1.0f;
    ASSERT_EQ(fft.ZeroPad(w.data(), 8, FFTZeroFourTimes), 32);
    // The block starts at (32 - 8) / 2 = 12, where the value is 1, so sample i holds i - 11.
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(w[i], i >= 12 && i < 20 ? i - 11.0f : 0.0f) << i;

    // Padding is cut off at 2097152: four times 524288 just fits, while four times 1048576 is held
    // to double. Zero values other than 1 and 2 leave the length alone.
    struct Case { int n, zero, padded; } cases[] = {
        {2097152, 1, 2097152}, {2097152, 2, 2097152}, {1048576, 2, 2097152}, {1048576, 1, 2097152},
        {524288, 2, 2097152}, {8, 0, 8}, {8, 3, 8}, {8, -1, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(CFFTCalc::PaddedLength(c.n, c.zero), c.padded) << c.n << " " << c.zero;
    std::vector<float> big(2097152, 1.0f);
    EXPECT_EQ(fft.ZeroPad(big.data(), 2097152, FFTZeroFourTimes), 2097152);
    EXPECT_EQ(big.front(), 1.0f);
    // The array has exactly the largest length, so this call relies on the fourfold padding being
    // cut to double; half of that length is the bin count.
    EXPECT_EQ(fft.Spectrum(big.data(), 1048576, FFTWindowRectangle, FFTZeroFourTimes, 1), 1048576);
}

TEST(CFFTCalc, WindowsAreSymmetricFromTheCentreWithZeroEnds)
{
    CFFTCalc fft;
    for (int n : {2, 4, 16, 1024}) {
        for (int window = -3; window <= 6; window++) {
            std::vector<float> v(n, 1.0f);
            EXPECT_EQ(fft.ApplyWindow(v.data(), n, window), 1);
            // The comparison is exact: a factor worked out in float, or with a closer value of the
            // angle, could differ in the last bit.
            for (int i = 0; i < n; i++)
                ASSERT_EQ(v[i], static_cast<float>(WindowFactor(i, n, window))) << n << " " << window << " " << i;
        }
    }
    std::vector<float> v(16, 1.0f);
    fft.ApplyWindow(v.data(), 16, FFTWindowHanning);
    EXPECT_EQ(v[7], v[8]);                       // the two centre samples take w(1)
    EXPECT_EQ(v[1], v[14]);
    EXPECT_FLOAT_EQ(v[7], static_cast<float>(0.5 + 0.5 * std::cos(Angle / 16)));
}

TEST(CFFTCalc, OneObjectReusedAcrossSizesEqualsFreshObjects)
{
    CFFTCalc reused;
    // The length 4096 comes back after shorter and longer ones, so tables or work space left over
    // from another size would show as a difference from the fresh object.
    struct Step { int n, window, zero, forward; } steps[] = {
        {4096, 0, 0, 1}, {256, 1, 1, 1}, {4096, 0, 0, 1}, {64, 2, 2, 0}, {65536, 3, 1, 1}, {16, 4, 0, 1},
        {4096, 2, 0, 1}, {2, 4, 1, 1}, {32768, 0, 2, 1}};
    for (const Step& s : steps) {
        const int m = CFFTCalc::PaddedLength(s.n, s.zero);
        std::vector<float> a(m), b(m);
        const std::vector<float> block = RandomBlock(s.n, s.n + s.zero);
        std::copy(block.begin(), block.end(), a.begin());
        std::copy(block.begin(), block.end(), b.begin());
        CFFTCalc fresh;
        ASSERT_EQ(reused.Spectrum(a.data(), s.n, s.window, s.zero, s.forward), m / 2);
        ASSERT_EQ(fresh.Spectrum(b.data(), s.n, s.window, s.zero, s.forward), m / 2);
        for (int i = 0; i < m / 2; i++)
            ASSERT_EQ(a[i], b[i]) << s.n << " " << i;
    }
}

TEST(CFFTCalc, ComplexTransformMatchesTheDftInBothDirections)
{
    CFFTCalc fft;
    for (int log2n : {1, 2, 3, 5, 8, 11}) {
        const int n = 1 << log2n;
        // Forward is run again after backward at the same length, so that anything kept from the
        // other direction would be noticed.
        for (int forward : {1, 0, 1}) {
            std::vector<float> re = RandomBlock(n, n), im = RandomBlock(n, n + 1);
            const std::vector<float> re0 = re, im0 = im;
            fft.Transform(re.data(), im.data(), log2n, forward);
            const double sign = forward ? -1.0 : 1.0;
            const double scale = forward ? 2.0 / n : 1.0;
            std::vector<double> cosine(n), sine(n);
            for (int i = 0; i < n; i++) {
                cosine[i] = std::cos(2 * M_PI * i / n);
                // The direction's sign goes into the sine table, so one loop of plain complex
                // products, (a + ib)(c + is), serves both directions.
                sine[i] = sign * std::sin(2 * M_PI * i / n);
            }
            for (int k = 0; k < n; k++) {
                double sr = 0, si = 0;
                for (int i = 0, phase = 0; i < n; i++, phase = (phase + k) % n) {
                    sr += re0[i] * cosine[phase] - im0[i] * sine[phase];
                    si += re0[i] * sine[phase] + im0[i] * cosine[phase];
                }
                // For n = 8 forward this is 2e-3 * 2.83 * 0.25 + 1e-4, about 0.0015; the last term
                // keeps a floor under the scaled part.
                const double tolerance = 2e-5 * 100.0 * std::sqrt(static_cast<double>(n)) * scale + 1e-4;
                ASSERT_NEAR(re[k], sr * scale, tolerance) << n << " " << forward << " " << k;
                ASSERT_NEAR(im[k], si * scale, tolerance) << n << " " << forward << " " << k;
            }
        }
    }
    float re[4] = {1, 2, 3, 4}, im[4] = {5, 6, 7, 8};
    // Exponents 0, 22 and -1 must return without touching the values. The arrays hold only four
    // values each, so a transform of 2^22 points would run far past them.
    fft.Transform(re, im, 0, 1);
    fft.Transform(re, im, 22, 1);
    fft.Transform(re, im, -1, 1);
    EXPECT_EQ(re[0], 1.0f);
    EXPECT_EQ(im[3], 8.0f);
}

TEST(CFFTCalc, PowersAndLogarithmsOfTwo)
{
    EXPECT_EQ(CFFTCalc::Pow2(0), 1);
    EXPECT_EQ(CFFTCalc::Pow2(15), 32768);
    EXPECT_EQ(CFFTCalc::Pow2(30), 1 << 30);
    // 2^31 does not fit an int, and 0 is expected for it; a negative exponent gives 1.
    EXPECT_EQ(CFFTCalc::Pow2(31), 0);
    EXPECT_EQ(CFFTCalc::Pow2(-3), 1);
    // The logarithm is rounded down: 1000 lies between 512 and 1024 and gives 9. Negative numbers
    // are expected to count by magnitude, so the smallest int gives 31, and 0 gives -1.
    struct Case { int n, log2; } cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {1000, 9}, {1024, 10}, {-5, 2},
                                            {2097152, 21}, {0x7fffffff, 30}, {-0x7fffffff - 1, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(CFFTCalc::Log2(c.n), c.log2) << c.n;
}

TEST(CFFTCalc, TablesFollowTheTransformLength)
{
    CFFTCalc fft;
    EXPECT_EQ(fft.GetTableSize(), 0);
    std::vector<float> v(4096, 1.0f);
    fft.Spectrum(v.data(), 4096, FFTWindowHanning, FFTZeroNone, 1);
    const int first = fft.GetTableSize();
    EXPECT_GT(first, 0);
    // The first call replaced the values with their spectrum, so the block is filled again.
    std::fill(v.begin(), v.end(), 1.0f);
    fft.Spectrum(v.data(), 2048, FFTWindowHanning, FFTZeroTwice, 1);
    EXPECT_EQ(fft.GetTableSize(), first);        // same padded length, same tables
    fft.Spectrum(v.data(), 1024, FFTWindowHanning, FFTZeroNone, 1);
    EXPECT_NE(fft.GetTableSize(), first);
}

TEST(CFFTCalc, SpeedTestRunsForJustOverOneSecondOfItsClock)
{
    // The expected count is the first number of steps that adds up to more than 1000 ms: ten steps
    // of 100 only reach 1000, so 11 are needed, and with steps of 7 it is 143, for 1001 ms.
    struct Case { int start, step, count; } cases[] = {
        {5000, 100, 11},        // 1100 ms is the first reading past one second
        {9999800, 100, 11},     // the clock starts again from 0 during the test
        {9999999, 7, 143},
        {0, 5000, 1},           // a very slow machine still counts its one spectrum
        {9999000, 2000, 1},
    };
    for (const Case& c : cases) {
        int now = c.start;
        int readings = 0;
        CFFTCalc fft;
        const int count = fft.MeasureSpeed([&] {
            const int t = now;
            // The clock wraps to 0 at 10000000: from 9999800 the readings go 9999900, 0, 100, and
            // the elapsed time must still come out right.
            now = (now + c.step) % 10000000;
            readings++;
            return t;
        });
        EXPECT_EQ(count, c.count) << c.start << " " << c.step;
        // The clock is read once at the start and once after each spectrum; further readings would
        // shift the count.
        EXPECT_EQ(readings, c.count + 1);
    }
}

TEST(CFFTCalc, BaselineAndWideVectorsGiveTheSameBits)
{
    for (int n : {8, 16, 64, 128, 1024, 32768, 131072}) {
        for (int zero = 0; zero <= 2; zero++) {
            const int m = CFFTCalc::PaddedLength(n, zero);
            const std::vector<float> block = RandomBlock(n, n ^ zero);
            std::vector<float> wide(m), baseline(m);
            std::copy(block.begin(), block.end(), wide.begin());
            std::copy(block.begin(), block.end(), baseline.begin());
            CFFTCalc fft;
            fft.Spectrum(wide.data(), n, FFTWindowBlackman, zero, 1);
            vectors::LimitToBaseline(true);
            fft.Spectrum(baseline.data(), n, FFTWindowBlackman, zero, 1);
            // The limit is a global switch and is lifted before the comparison, because a failing
            // ASSERT leaves the test at once and would keep it on for the tests that follow.
            vectors::LimitToBaseline(false);
            for (int i = 0; i < m / 2; i++)
                ASSERT_EQ(wide[i], baseline[i]) << n << " " << zero << " " << i;
        }
    }
}
