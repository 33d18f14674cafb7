/*
 * Works on rows of floats: turns magnitudes into decibels, holds peaks, folds a row into a running
 * average and finds highest and lowest values. The row functions share one plan: eight lanes where
 * the processor has AVX2, then four lanes with SSE2, then a plain loop, the index i handing the
 * unfinished rest from one stage to the next. With AVX2 and 23 values, SpectrumToDb does 16 by
 * eight, 4 by four and 3 singly. RunExtremes instead picks one way for each run. Vector loads and
 * stores are unaligned, so a row may start at any float.
 */
#include "display/BinLoops.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr double kDbPerNeper = 8.6858896380650365530;   // 20 / ln 10
constexpr float kSilenceDb = -160.0f;                    // 20 log10(1e-8), the level of 0

// Level of one value, 20 log10(|x| / reference), negated for negative x: at reference 1, 10 gives
// 20 and -10 gives -20, while 0.1 gives -20 and -0.1 gives 20. It takes the logarithm of the
// reference so that the caller computes it once per row. Zero gets kSilenceDb whatever the
// reference.
float ToDb(float x, double lnReference)
{
    if (x > 0.0f)
        return static_cast<float>(kDbPerNeper * (std::log(x) - lnReference));
    if (x < 0.0f)
        return static_cast<float>(-kDbPerNeper * (std::log(-x) - lnReference));
    if (x == 0.0f)
        return kSilenceDb;
    return x;   // no number stays one
}

#if defined(__SSE2__)
// ln x of four normal positive floats: x = m 2^e with m in [sqrt(1/2), sqrt(2)), and a polynomial
// in m - 1 accurate to about one unit in the last place of a float.
__m128 Log4(__m128 x)
{
    const __m128i bits = _mm_castps_si128(x);
    // The exponent is taken against 126, not the usual bias of 127, because the mantissa is put
    // into [0.5, 1). For x = 8 this gives e = 4 and m = 0.5.
    __m128i e = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(126));
    __m128 m = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x807FFFFF)),
                                             _mm_set1_epi32(0x3F000000)));   // [0.5, 1)
    // Where m lies below sqrt(1/2), m is doubled and the exponent lowered by one, without a
    // branch: the mask keeps or clears the 1 to subtract and the m to add. Afterwards m holds the
    // mantissa minus 1; x = 8 ends with fe = 3 and m = 0.
    const __m128 small = _mm_cmplt_ps(m, _mm_set1_ps(0.707106781186547524f));
    __m128 fe = _mm_sub_ps(_mm_cvtepi32_ps(e), _mm_and_ps(small, _mm_set1_ps(1.0f)));
    m = _mm_add_ps(_mm_sub_ps(m, _mm_set1_ps(1.0f)), _mm_and_ps(small, m));
    const __m128 z = _mm_mul_ps(m, m);
    // The polynomial in Estrin's order: short chains of dependent operations.
    auto line = [&](float a, float b) { return _mm_add_ps(_mm_mul_ps(_mm_set1_ps(a), m), _mm_set1_ps(b)); };
    const __m128 p01 = line(7.0376836292E-2f, -1.1514610310E-1f);
    const __m128 p23 = line(1.1676998740E-1f, -1.2420140846E-1f);
    const __m128 p45 = line(1.4249322787E-1f, -1.6668057665E-1f);
    const __m128 p67 = line(2.0000714765E-1f, -2.4999993993E-1f);
    const __m128 z2 = _mm_mul_ps(z, z);
    const __m128 p03 = _mm_add_ps(_mm_mul_ps(p01, z), p23);
    const __m128 p47 = _mm_add_ps(_mm_mul_ps(p45, z), p67);
    __m128 y = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(p03, z2), p47), m), _mm_set1_ps(3.3333331174E-1f));
    // y becomes m^3 times the polynomial; with m and -m^2 / 2 added below, this is the series of
    // ln(1 + m).
    y = _mm_mul_ps(_mm_mul_ps(y, m), z);
    // ln 2 is split into 0.693359375 - 0.00021219444. The first part has few bits, so its product
    // with the exponent is exact; the small part goes in early and the large one last, to lose
    // little to rounding. For x = 8 the sum is 3 * 0.69314718 = 2.0794415.
    y = _mm_add_ps(y, _mm_mul_ps(fe, _mm_set1_ps(-2.12194440e-4f)));
    y = _mm_sub_ps(y, _mm_mul_ps(z, _mm_set1_ps(0.5f)));
    const __m128 r = _mm_add_ps(m, y);
    return _mm_add_ps(r, _mm_mul_ps(fe, _mm_set1_ps(0.693359375f)));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define PEXAMON_AVX2_LOOPS 1
// Log4 on eight lanes, for the machines that have AVX2 (the same operations, so the same values).
__attribute__((target("avx2"), always_inline)) inline __m256 Line8(__m256 m, float a, float b)
{
    return _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(a), m), _mm256_set1_ps(b));
}

// Changes here and in Log4 must go together, or the level of a value would depend on the lane
// width that handled it.
__attribute__((target("avx2"), always_inline)) inline __m256 Log8(__m256 x)
{
    const __m256i bits = _mm256_castps_si256(x);
    __m256i e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(126));
    __m256 m = _mm256_castsi256_ps(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x807FFFFF)),
                                                   _mm256_set1_epi32(0x3F000000)));
    const __m256 small = _mm256_cmp_ps(m, _mm256_set1_ps(0.707106781186547524f), _CMP_LT_OQ);
    const __m256 fe = _mm256_sub_ps(_mm256_cvtepi32_ps(e), _mm256_and_ps(small, _mm256_set1_ps(1.0f)));
    m = _mm256_add_ps(_mm256_sub_ps(m, _mm256_set1_ps(1.0f)), _mm256_and_ps(small, m));
    const __m256 z = _mm256_mul_ps(m, m);
    const __m256 p01 = Line8(m, 7.0376836292E-2f, -1.1514610310E-1f);
    const __m256 p23 = Line8(m, 1.1676998740E-1f, -1.2420140846E-1f);
    const __m256 p45 = Line8(m, 1.4249322787E-1f, -1.6668057665E-1f);
    const __m256 p67 = Line8(m, 2.0000714765E-1f, -2.4999993993E-1f);
    const __m256 z2 = _mm256_mul_ps(z, z);
    const __m256 p03 = _mm256_add_ps(_mm256_mul_ps(p01, z), p23);
    const __m256 p47 = _mm256_add_ps(_mm256_mul_ps(p45, z), p67);
    __m256 y = _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(p03, z2), p47), m),
                             _mm256_set1_ps(3.3333331174E-1f));
    y = _mm256_mul_ps(_mm256_mul_ps(y, m), z);
    y = _mm256_add_ps(y, _mm256_mul_ps(fe, _mm256_set1_ps(-2.12194440e-4f)));
    y = _mm256_sub_ps(y, _mm256_mul_ps(z, _mm256_set1_ps(0.5f)));
    const __m256 r = _mm256_add_ps(m, y);
    return _mm256_add_ps(r, _mm256_mul_ps(fe, _mm256_set1_ps(0.693359375f)));
}

// The eight-lane part of SpectrumToDb; returns where the rest begins.
__attribute__((target("avx2"))) int SpectrumToDb8(float* v, int n, double lnReference)
{
    const __m256 k = _mm256_set1_ps(static_cast<float>(kDbPerNeper));
    const __m256 offset = _mm256_set1_ps(static_cast<float>(kDbPerNeper * lnReference));
    const __m256 lowest = _mm256_set1_ps(FLT_MIN), highest = _mm256_set1_ps(FLT_MAX);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 x = _mm256_loadu_ps(v + i);
        // Both comparisons are false for NaN, and infinity fails the upper one. Log8 takes the
        // exponent bits as they are: it would turn 0 into -127 ln 2, about -88.03, and miss the
        // level of silence.
        const __m256 normal = _mm256_and_ps(_mm256_cmp_ps(x, lowest, _CMP_GE_OQ), _mm256_cmp_ps(x, highest, _CMP_LE_OQ));
        if (_mm256_movemask_ps(normal) != 0xFF) {
            for (int j = i; j < i + 8; ++j)
                v[j] = ToDb(v[j], lnReference);
            continue;
        }
        _mm256_storeu_ps(v + i, _mm256_sub_ps(_mm256_mul_ps(k, Log8(x)), offset));
    }
    return i;
}

__attribute__((target("avx2"))) int HoldPeaks8(float* hold, const float* spectrum, int n)
{
    int i = 0;
    // The order of operands matters: when either is NaN the instruction returns the second, so a
    // NaN in the spectrum leaves the held peak alone.
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(hold + i, _mm256_max_ps(_mm256_loadu_ps(spectrum + i), _mm256_loadu_ps(hold + i)));
    return i;
}

__attribute__((target("avx2"))) int AverageInto8(float* b, float* a, int n, float prior, float length)
{
    const __m256 p = _mm256_set1_ps(prior), l = _mm256_set1_ps(length);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 r = _mm256_div_ps(_mm256_add_ps(_mm256_mul_ps(p, _mm256_loadu_ps(a + i)), _mm256_loadu_ps(b + i)), l);
        _mm256_storeu_ps(b + i, r);
        _mm256_storeu_ps(a + i, r);
    }
    return i;
}

// The eight-lane part of WidenExtremes over v[from .. to]; returns where the rest begins.
__attribute__((target("avx2"))) int WidenExtremes8(const float* v, int from, int to, float& hi, float& lo)
{
    __m256 h = _mm256_set1_ps(hi), l = _mm256_set1_ps(lo);
    int i = from;
    for (; i + 8 <= to + 1; i += 8) {
        const __m256 x = _mm256_loadu_ps(v + i);
        h = _mm256_max_ps(x, h);
        l = _mm256_min_ps(x, l);
    }
    float hs[8], ls[8];
    _mm256_storeu_ps(hs, h);
    _mm256_storeu_ps(ls, l);
    for (int j = 0; j < 8; ++j) {
        hi = std::max(hi, hs[j]);
        lo = std::min(lo, ls[j]);
    }
    return i;
}

// The extremes of v[a .. b - 1], at least eight values, started from v[a]: eight lanes at a time and
// the last eight once more, which leaves extremes as they are. A value that is no number never
// enters a lane (the maximum of x and a lane keeps the lane then), as in the plain loop.
__attribute__((target("avx2"))) void RunExtremes8(const float* v, int a, int b, float& hi, float& lo)
{
    // Unlike WidenExtremes8, this starts afresh from the run. A NaN in v[a] itself fills the lanes
    // and stays, as it does in the plain loop of RunExtremes.
    __m256 h = _mm256_set1_ps(v[a]), l = h;
    int i = a;
    for (; i + 8 <= b; i += 8) {
        const __m256 x = _mm256_loadu_ps(v + i);
        h = _mm256_max_ps(x, h);
        l = _mm256_min_ps(x, l);
    }
    // Steps back over values already seen: for a = 0 and b = 19 the loop covers 0 to 15 and this
    // load 11 to 18. With fewer than eight values b - 8 would lie before a.
    if (i < b) {
        const __m256 x = _mm256_loadu_ps(v + b - 8);
        h = _mm256_max_ps(x, h);
        l = _mm256_min_ps(x, l);
    }
    // Folds eight lanes to four, two and one: the upper half onto the lower, then swapped pairs,
    // then swapped neighbours. The answer is read from lane 0.
    __m128 h4 = _mm_max_ps(_mm256_castps256_ps128(h), _mm256_extractf128_ps(h, 1));
    __m128 l4 = _mm_min_ps(_mm256_castps256_ps128(l), _mm256_extractf128_ps(l, 1));
    h4 = _mm_max_ps(h4, _mm_shuffle_ps(h4, h4, _MM_SHUFFLE(1, 0, 3, 2)));
    l4 = _mm_min_ps(l4, _mm_shuffle_ps(l4, l4, _MM_SHUFFLE(1, 0, 3, 2)));
    hi = _mm_cvtss_f32(_mm_max_ps(h4, _mm_shuffle_ps(h4, h4, _MM_SHUFFLE(2, 3, 0, 1))));
    lo = _mm_cvtss_f32(_mm_min_ps(l4, _mm_shuffle_ps(l4, l4, _MM_SHUFFLE(2, 3, 0, 1))));
}

// The AVX2 functions above are compiled for that instruction set whatever the build targets, so
// they may run only after this says yes. The processor is asked once and the answer kept.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

// Overwrites the magnitudes in v with their levels, so a second call would treat decibels as
// magnitudes. A reference of 0 counts as 1, since its logarithm would be minus infinity. With
// reference 10, a value of 100 becomes 20 dB.
void SpectrumToDb(float* v, int n, double reference)
{
    if (reference == 0.0)
        reference = 1.0;
    const double lnReference = std::log(reference);
    int i = 0;
#if defined(PEXAMON_AVX2_LOOPS)
    if (HasAvx2())
        i = SpectrumToDb8(v, n, lnReference);
#endif
#if defined(__SSE2__)
    const __m128 k = _mm_set1_ps(static_cast<float>(kDbPerNeper));
    const __m128 offset = _mm_set1_ps(static_cast<float>(kDbPerNeper * lnReference));
    for (; i + 4 <= n; i += 4) {
        const __m128 x = _mm_loadu_ps(v + i);
        // Zeros, negative values, the smallest magnitudes and no numbers take the plain way.
        const __m128 normal = _mm_and_ps(_mm_cmpge_ps(x, _mm_set1_ps(FLT_MIN)), _mm_cmple_ps(x, _mm_set1_ps(FLT_MAX)));
        if (_mm_movemask_ps(normal) != 0xF) {
            for (int j = i; j < i + 4; ++j)
                v[j] = ToDb(v[j], lnReference);
            continue;
        }
        _mm_storeu_ps(v + i, _mm_sub_ps(_mm_mul_ps(k, Log4(x)), offset));
    }
#endif
    for (; i < n; ++i)
        v[i] = ToDb(v[i], lnReference);
}

// Only ever raises hold, so a fresh start is up to the caller.
void HoldPeaks(float* hold, const float* spectrum, int n)
{
    int i = 0;
#if defined(PEXAMON_AVX2_LOOPS)
    if (HasAvx2())
        i = HoldPeaks8(hold, spectrum, n);
#endif
#if defined(__SSE2__)
    // maxps(a, b) is a > b ? a : b, the plain loop's choice lane by lane.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(hold + i, _mm_max_ps(_mm_loadu_ps(spectrum + i), _mm_loadu_ps(hold + i)));
#endif
    for (; i < n; ++i)
        if (spectrum[i] > hold[i])
            hold[i] = spectrum[i];
}

// Folds the new row b into a, the average of m - 1 earlier rows, and writes the result to both
// arrays. With m = 4, a = 2 and b = 6 both become (3 * 2 + 6) / 4 = 3. Called with m = 1, 2, 3 in
// turn it yields the plain mean; with m held fixed, older rows fade gradually. m must be at least
// 1, as it is the divisor.
void AverageInto(float* b, float* a, int n, int m)
{
    const float prior = static_cast<float>(m - 1);
    const float length = static_cast<float>(m);
    int i = 0;
#if defined(PEXAMON_AVX2_LOOPS)
    if (HasAvx2())
        i = AverageInto8(b, a, n, prior, length);
#endif
#if defined(__SSE2__)
    const __m128 p = _mm_set1_ps(prior), l = _mm_set1_ps(length);
    for (; i + 4 <= n; i += 4) {
        const __m128 r = _mm_div_ps(_mm_add_ps(_mm_mul_ps(p, _mm_loadu_ps(a + i)), _mm_loadu_ps(b + i)), l);
        _mm_storeu_ps(b + i, r);
        _mm_storeu_ps(a + i, r);
    }
#endif
    for (; i < n; ++i) {
        b[i] = (prior * a[i] + b[i]) / length;
        a[i] = b[i];
    }
}

// Widens hi and lo, which the caller has set, by v[from] to v[to], both ends included. If to is
// below from, they stay as they are.
void WidenExtremes(const float* v, int from, int to, float& hi, float& lo)
{
    int i = from;
#if defined(PEXAMON_AVX2_LOOPS)
    if (to - from + 1 >= 16 && HasAvx2())
        i = WidenExtremes8(v, from, to, hi, lo);
#endif
#if defined(__SSE2__)
    // Counts what is left, not the whole range: after the eight-lane part fewer than eight values
    // remain, so the plain loop finishes them. This block serves ranges of 8 to 15 values, and
    // longer ones without AVX2.
    if (to - i + 1 >= 8) {
        __m128 h = _mm_set1_ps(hi), l = _mm_set1_ps(lo);
        for (; i + 4 <= to + 1; i += 4) {
            const __m128 x = _mm_loadu_ps(v + i);
            h = _mm_max_ps(x, h);
            l = _mm_min_ps(x, l);
        }
        float hs[4], ls[4];
        _mm_storeu_ps(hs, h);
        _mm_storeu_ps(ls, l);
        for (int j = 0; j < 4; ++j) {
            hi = std::max(hi, hs[j]);
            lo = std::min(lo, ls[j]);
        }
    }
#endif
    for (; i <= to; ++i) {
        hi = std::max(hi, v[i]);
        lo = std::min(lo, v[i]);
    }
}

// Run k covers v[starts[k]] to v[starts[k + 1] - 1], so starts needs runs + 1 entries; hi[k] and
// lo[k] are overwritten. Even an empty run reads v[starts[k]]. For starts 0, 3, 8 with SSE2, the
// first run takes the plain loop and the second loads v[3..6], then v[4..7].
void RunExtremes(const float* v, const int* starts, int runs, float* hi, float* lo)
{
#if defined(PEXAMON_AVX2_LOOPS)
    const bool avx2 = HasAvx2();
#endif
    for (int k = 0; k < runs; ++k) {
        const int a = starts[k], b = starts[k + 1];
#if defined(PEXAMON_AVX2_LOOPS)
        if (b - a >= 8 && avx2) {
            RunExtremes8(v, a, b, hi[k], lo[k]);
            continue;
        }
#endif
#if defined(__SSE2__)
        // As RunExtremes8, four lanes at a time.
        if (b - a >= 4) {
            __m128 h = _mm_set1_ps(v[a]), l = h;
            int i = a;
            for (; i + 4 <= b; i += 4) {
                const __m128 x = _mm_loadu_ps(v + i);
                h = _mm_max_ps(x, h);
                l = _mm_min_ps(x, l);
            }
            if (i < b) {
                const __m128 x = _mm_loadu_ps(v + b - 4);
                h = _mm_max_ps(x, h);
                l = _mm_min_ps(x, l);
            }
            h = _mm_max_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(1, 0, 3, 2)));
            l = _mm_min_ps(l, _mm_shuffle_ps(l, l, _MM_SHUFFLE(1, 0, 3, 2)));
            hi[k] = _mm_cvtss_f32(_mm_max_ps(h, _mm_shuffle_ps(h, h, _MM_SHUFFLE(2, 3, 0, 1))));
            lo[k] = _mm_cvtss_f32(_mm_min_ps(l, _mm_shuffle_ps(l, l, _MM_SHUFFLE(2, 3, 0, 1))));
            continue;
        }
#endif
        float h = v[a], l = v[a];
        for (int i = a + 1; i < b; ++i) {
            h = std::max(h, v[i]);
            l = std::min(l, v[i]);
        }
        hi[k] = h;
        lo[k] = l;
    }
}
