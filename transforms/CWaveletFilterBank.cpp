#include "transforms/CWaveletFilterBank.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "transforms/Float4.h"
#include "transforms/Float8.h"
#include "transforms/VectorSupport.h"

namespace {

// Coefficient sets in single precision, used as they stand (Spline37 B sums to 1.4021292, not to
// the square root of 2, so that wavelet and Battle Lemarie do not reconstruct exactly).
const float BattleLemarie[24] = {
    -0.0028284271f, -0.0042426405f, 0.008485281f, 0.008485281f, -0.018384777f, -0.016970562f,
    0.042426407f, 0.03252691f, -0.110308655f, -0.049497474f, 0.43416357f, 0.76650375f,
    0.43416357f, -0.049497474f, -0.110308655f, 0.03252691f, 0.042426407f, -0.016970562f,
    -0.018384777f, 0.008485281f, 0.008485281f, -0.0042426405f, -0.0028284271f, 0.0f};
const float BurtAdelsonA[6] = {-0.07071068f, 0.35355338f, 0.84852815f, 0.35355338f, -0.07071068f, 0.0f};
const float BurtAdelsonB[8] = {0.0f, -0.015152289f, -0.07576144f, 0.3687057f, 0.85862964f, 0.3687057f,
                               -0.07576144f, -0.015152289f};
const float Coiflet2[6] = {0.03858078f, -0.12696913f, -0.07716156f, 0.6074916f, 0.74568754f, 0.22658427f};
const float Coiflet4[12] = {0.0011945727f, -0.01284558f, 0.024804331f, 0.05002352f, -0.15535723f,
                            -0.07163828f, 0.570465f, 0.7503363f, 0.28061166f, -0.0074103833f,
                            -0.0146115525f, -0.001358799f};
const float Coiflet6[18] = {-0.0016918511f, -0.0034878762f, 0.01919116f, 0.021671094f, -0.09850721f,
                            -0.056997426f, 0.4567871f, 0.7893194f, 0.38055712f, -0.07043875f,
                            -0.056514192f, 0.036409963f, 0.008760131f, -0.011194759f, -0.0019213355f,
                            0.002041381f, 0.0004458304f, -0.00021625728f};
const float Daubechies4[4] = {0.4829629f, 0.8365163f, 0.22414386f, -0.12940952f};
const float Daubechies6[6] = {0.33267054f, 0.8068915f, 0.4598775f, -0.13501102f, -0.08544128f, 0.035226293f};
const float Daubechies8[8] = {0.23037781f, 0.71484655f, 0.6308808f, -0.02798377f, -0.18703482f,
                              0.030841382f, 0.03288301f, -0.010597402f};
const float Daubechies10[10] = {0.1601024f, 0.60382926f, 0.72430855f, 0.13842815f, -0.2422949f,
                                -0.03224487f, 0.0775715f, -0.00624149f, -0.012580752f, 0.0033357253f};
const float Daubechies12[12] = {0.11154074f, 0.4946239f, 0.7511339f, 0.31525034f, -0.2262647f,
                                -0.12976687f, 0.097501606f, 0.027522866f, -0.03158204f, 0.0005538422f,
                                0.0047772573f, -0.0010773011f};
const float Daubechies20[20] = {0.026670057f, 0.1881768f, 0.5272012f, 0.68845904f, 0.28117234f,
                                -0.24984643f, -0.19594628f, 0.12736934f, 0.093057364f, -0.071394145f,
                                -0.029457537f, 0.033212673f, 0.0036065537f, -0.010733175f, 0.0013953517f,
                                0.0019924054f, -0.0006858567f, -0.00011646686f, 0.00009358867f,
                                -0.000013264203f};
const float Haar[2] = {0.70710677f, 0.70710677f};
const float Pseudocieflet44A[14] = {-0.0027621358f, 0.0f, 0.049718447f, -0.044194173f, -0.17401455f,
                                    0.39774758f, 0.9612233f, 0.39774758f, -0.17401455f, -0.044194173f,
                                    0.049718447f, 0.0f, -0.0027621358f, 0.0f};
const float Pseudocieflet44B[8] = {0.0f, -0.044194173f, 0.0f, 0.39774758f, 0.70710677f, 0.39774758f,
                                   0.0f, -0.044194173f};
const float Spline22A[6] = {-0.17677669f, 0.35355338f, 1.0606601f, 0.35355338f, -0.17677669f, 0.0f};
const float Spline24A[10] = {0.03314563f, -0.06629126f, -0.17677669f, 0.41984466f, 0.9943689f,
                             0.41984466f, -0.17677669f, -0.06629126f, 0.03314563f, 0.0f};
const float Spline2xB[4] = {0.0f, 0.35355338f, 0.70710677f, 0.35355338f};
const float Spline3xA[4] = {0.17677669f, 0.53033006f, 0.53033006f, 0.17677669f};
const float Spline33B[8] = {0.06629126f, -0.19887379f, -0.15467961f, 0.9943689f, 0.9943689f,
                            -0.15467961f, -0.19887379f, 0.06629126f};
const float Spline37B[16] = {-0.003021086f, -0.009063259f, -0.016831765f, 0.07466398f, 0.031332977f,
                             -0.3011591f, -0.026499242f, 0.9516421f, 0.9516421f, -0.026499242f,
                             -0.3011591f, 0.031332977f, 0.07466398f, -0.016831765f, -0.009063259f,
                             -0.003021086f};

template <int A, int B>
constexpr WaveletFilter Make(const float (&a)[A], const float (&b)[B], int als, int ahs, int sls, int shs)
{
    return WaveletFilter{a, A, b, B, als, ahs, sls, shs};
}

// The analysis high-pass and synthesis high-pass filters alternate in sign, the first tap negative.
inline float AlternatingSign(int j) { return (j % 2 == 0) ? -1.0f : 1.0f; }

// m reduced periodically into 0 .. len - 1, also for negative m.
inline int Wrap(int m, int len)
{
    const int r = m % len;
    return r < 0 ? r + len : r;
}


// The vectorised levels read each phase of a level (even and odd entries, or low and high halves)
// from a copy that carries this many wrapped entries on either side, so no tap needs a modulo.
constexpr int Border = 32;
// Levels of this many outputs per phase or more run on vectors.
constexpr int VectorHalf = 16;
constexpr int MaxTaps = 64;

struct Tap {
    float Coef;
    int Source;   // which phase copy
    int Offset;   // from the output's own index in that phase
};

struct TapList {
    Tap Taps[MaxTaps];
    int Count = 0;
    bool Add(float coef, int source, int offset)
    {
        if (Count == MaxTaps || offset < -Border || offset >= Border)
            return false;
        Taps[Count++] = {coef, source, offset};
        return true;
    }
};

// Analysis taps: tap j reads input[2k - start + j], which is entry k + offset of the even or the odd
// phase.
bool AnalysisTaps(const float* coef, int count, int start, bool highPass, TapList& list)
{
    for (int j = 0; j < count; j++) {
        const int c = j - start;
        const float value = highPass ? AlternatingSign(j) * coef[count - 1 - j] : coef[j];
        if (!list.Add(value, c & 1, c >> 1))
            return false;
    }
    return true;
}

// Synthesis taps of the outputs of parity r: output 2q + r takes B[j] x low[q + d] where
// 2d = r + lowStart - j, and the alternating A taps of high[q + d] where 2d = r + highStart - j.
// They are summed in the order of the scatter that defines the synthesis: by ascending source
// index, the low value before the high one.
bool SynthesisTaps(const WaveletFilter& f, int r, TapList& list)
{
    struct Term {
        int d, source;
        float coef;
    };
    Term terms[2 * MaxTaps];
    int count = 0;
    if (f.SynthesisCount + f.AnalysisCount > 2 * MaxTaps)
        return false;
    for (int j = 0; j < f.SynthesisCount; j++)
        if (((r + f.SynthesisLowStart - j) & 1) == 0)
            terms[count++] = {(r + f.SynthesisLowStart - j) / 2, 0, f.SynthesisCoef[j]};
    for (int j = 0; j < f.AnalysisCount; j++)
        if (((r + f.SynthesisHighStart - j) & 1) == 0)
            terms[count++] = {(r + f.SynthesisHighStart - j) / 2, 1,
                              AlternatingSign(j) * f.AnalysisCoef[f.AnalysisCount - 1 - j]};
    // An insertion sort: stable and, unlike the library's stable sort, without a buffer from the heap.
    for (int i = 1; i < count; i++) {
        const Term t = terms[i];
        int j = i;
        for (; j > 0 && (terms[j - 1].d > t.d || (terms[j - 1].d == t.d && terms[j - 1].source > t.source)); j--)
            terms[j] = terms[j - 1];
        terms[j] = t;
    }
    for (int t = 0; t < count; t++)
        if (!list.Add(terms[t].coef, terms[t].source, terms[t].d))
            return false;
    return true;
}

// Copies a periodic sequence of period len (from[i] for i < len, taken every stride entries from
// first) into to[-Border .. count + Border - 1], wrapping around on both sides.
void FillBorders(const float* from, int period, int stride, float* to, int count)
{
    for (int i = -Border; i < 0; i++)
        to[i] = from[stride * Wrap(i, period)];
    for (int i = count; i < count + Border; i++)
        to[i] = from[stride * Wrap(i, period)];
}

}  // namespace

namespace wavelet_sse2 {
using namespace float4;
using V = Float4;
constexpr int Width = 4;
#include "transforms/WaveletKernels.inc"
}  // namespace wavelet_sse2

#if defined(PEXAMON_HAVE_AVX2)
PEXAMON_AVX2_BEGIN
namespace wavelet_avx2 {
using namespace float8;
using V = Float8;
constexpr int Width = 8;
#include "transforms/WaveletKernels.inc"
}  // namespace wavelet_avx2
PEXAMON_AVX2_END
#endif

namespace {

void RunTaps(const TapList& list, const float* const* sources, float* out, int count)
{
#if defined(PEXAMON_HAVE_AVX2)
    if (vectors::UseAvx2())
        return wavelet_avx2::RunTaps(list, sources, out, count);
#endif
    wavelet_sse2::RunTaps(list, sources, out, count);
}

void RunTapsInterleaved(const TapList& even, const TapList& odd, const float* const* sources, float* out,
                        int count)
{
#if defined(PEXAMON_HAVE_AVX2)
    if (vectors::UseAvx2())
        return wavelet_avx2::RunTapsInterleaved(even, odd, sources, out, count);
#endif
    wavelet_sse2::RunTapsInterleaved(even, odd, sources, out, count);
}

void SplitPhases(const float* input, int half, float* first, float* second)
{
#if defined(PEXAMON_HAVE_AVX2)
    if (vectors::UseAvx2())
        return wavelet_avx2::SplitPhases(input, half, first, second);
#endif
    wavelet_sse2::SplitPhases(input, half, first, second);
}

}  // namespace

CWaveletFilterBank::CWaveletFilterBank()
    : WorkBuffer(new float[WorkBufferFloats]),
      Filters{Make(BattleLemarie, BattleLemarie, 11, 11, 11, 11),
              Make(BurtAdelsonA, BurtAdelsonB, 2, 2, 4, 2),
              Make(Coiflet2, Coiflet2, 3, 1, 3, 1),
              Make(Coiflet4, Coiflet4, 6, 4, 6, 4),
              Make(Coiflet6, Coiflet6, 6, 10, 6, 10),
              Make(Daubechies4, Daubechies4, 1, 1, 1, 1),
              Make(Daubechies6, Daubechies6, 1, 3, 1, 3),
              Make(Daubechies8, Daubechies8, 1, 5, 1, 5),
              Make(Daubechies10, Daubechies10, 1, 7, 1, 7),
              Make(Daubechies12, Daubechies12, 1, 9, 1, 9),
              Make(Daubechies20, Daubechies20, 2, 16, 2, 16),
              Make(Haar, Haar, 0, 0, 0, 0),
              Make(Pseudocieflet44A, Pseudocieflet44B, 6, 2, 4, 6),
              Make(Spline22A, Spline2xB, 2, 0, 2, 2),
              Make(Spline24A, Spline2xB, 4, 0, 2, 4),
              Make(Spline3xA, Spline33B, 1, 3, 3, 1),
              Make(Spline3xA, Spline37B, 1, 7, 7, 1)}
{
}

CWaveletFilterBank::~CWaveletFilterBank() = default;

const WaveletFilter& CWaveletFilterBank::GetFilter(int waveletIndex) const
{
    if (waveletIndex < 0 || waveletIndex >= WaveletCount)
        waveletIndex = DefaultWavelet;
    return Filters[waveletIndex];
}

void CWaveletFilterBank::Transform(const float* input, int n, int forward, int waveletIndex, float* output)
{
    if (!WorkBuffer)
        return;
    Transform1D(input, n, forward, GetFilter(waveletIndex), output);
}

void CWaveletFilterBank::Transform1D(const float* input, int n, int forward, const WaveletFilter& filter,
                                     float* output)
{
    if (n <= 1 || n > MaxLength || !WorkBuffer)
        return;
    if (forward) {
        TransformLevel(filter, 1, input, n, output);
        for (int len = n / 2; len >= 2; len /= 2)
            TransformLevel(filter, 1, output, len, output);
    } else {
        if (input != output)
            std::memmove(output, input, sizeof(float) * n);
        for (int len = 2; len <= n; len *= 2)
            TransformLevel(filter, 0, output, len, output);
    }
}

void CWaveletFilterBank::TransformLevel(const WaveletFilter& filter, int forward, const float* input, int len,
                                        float* output)
{
    if (len < 2 || len > MaxLength || !WorkBuffer)
        return;
    if (len % 2 == 0 && len / 2 >= VectorHalf && TransformLevelVector(filter, forward, input, len, output))
        return;
    TransformLevelPlain(filter, forward, input, len, output);
}

bool CWaveletFilterBank::TransformLevelVector(const WaveletFilter& filter, int forward, const float* input,
                                              int len, float* output)
{
    const int half = len / 2;
    float* first = WorkBuffer.get() + Border;
    float* second = first + half + 2 * Border;
    const float* const sources[2] = {first, second};
    if (forward) {
        TapList low, high;
        if (!AnalysisTaps(filter.AnalysisCoef, filter.AnalysisCount, filter.AnalysisLowStart, false, low) ||
            !AnalysisTaps(filter.SynthesisCoef, filter.SynthesisCount, filter.AnalysisHighStart, true, high))
            return false;
        // The even entries of the level, then the odd ones, each with its wrapped borders.
        SplitPhases(input, half, first, second);
        FillBorders(input, half, 2, first, half);
        FillBorders(input + 1, half, 2, second, half);
        RunTaps(low, sources, output, half);
        RunTaps(high, sources, output + half, half);
    } else {
        TapList even, odd;
        if (!SynthesisTaps(filter, 0, even) || !SynthesisTaps(filter, 1, odd))
            return false;
        std::memcpy(first, input, sizeof(float) * half);
        std::memcpy(second, input + half, sizeof(float) * half);
        FillBorders(input, half, 1, first, half);
        FillBorders(input + half, half, 1, second, half);
        RunTapsInterleaved(even, odd, sources, output, half);
    }
    return true;
}

void CWaveletFilterBank::TransformLevelPlain(const WaveletFilter& filter, int forward, const float* input,
                                             int len, float* output)
{
    const float* a = filter.AnalysisCoef;
    const float* b = filter.SynthesisCoef;
    const int na = filter.AnalysisCount;
    const int nb = filter.SynthesisCount;
    const int half = len / 2;
    float* work = WorkBuffer.get();
    if (forward) {
        for (int k = 0; k < half; k++) {
            const int n = 2 * k;
            float low = 0.0f;
            for (int j = 0; j < na; j++)
                low += a[j] * input[Wrap(n - filter.AnalysisLowStart + j, len)];
            float high = 0.0f;
            for (int j = 0; j < nb; j++)
                high += AlternatingSign(j) * b[nb - 1 - j] * input[Wrap(n - filter.AnalysisHighStart + j, len)];
            work[k] = low;
            work[half + k] = high;
        }
        // An odd length leaves its last value out of both halves: it passes through.
        if (len % 2)
            work[len - 1] = input[len - 1];
    } else {
        std::memset(work, 0, sizeof(float) * len);
        for (int k = 0; k < half; k++) {
            const int n = 2 * k;
            const float lowValue = input[k];
            const float highValue = input[half + k];
            for (int j = 0; j < nb; j++)
                work[Wrap(n + j - filter.SynthesisLowStart, len)] += b[j] * lowValue;
            for (int j = 0; j < na; j++)
                work[Wrap(n + j - filter.SynthesisHighStart, len)] += AlternatingSign(j) * a[na - 1 - j] * highValue;
        }
    }
    std::memcpy(output, work, sizeof(float) * len);
}

int CWaveletFilterBank::ScaleLevel(int n, float* coefficients, double gain, int level)
{
    if (n <= 0 || level < 0 || level > 29)
        return 0;
    const int half = n / static_cast<int>(std::pow(2.0, level + 1));
    if (half == 0)
        return 0;
    const int start = level == 12 ? 0 : half;
    const int end = 2 * half;
    const float g = static_cast<float>(gain);
    for (int i = start; i < end; i++)
        coefficients[i] *= g;
    return 1;
}

void CWaveletFilterBank::ScaleBands(int n, float* coefficients, const double* gains, int count)
{
    if (n <= 0 || count <= 0)
        return;
    for (int band = 0; band < count && band < 31; band++) {
        const int end = n >> band;
        const int start = band == count - 1 ? 0 : n >> (band + 1);
        const float g = static_cast<float>(gains[band]);
        for (int i = start; i < end; i++)
            coefficients[i] *= g;
    }
}

void CWaveletFilterBank::FilterSamples(float* samples, int n, int waveletIndex, const double* gains, int gainCount)
{
    if (n < 2 || n > MaxLength || !WorkBuffer)
        return;
    int padded = 1;
    while (padded < n)
        padded *= 2;
    if (padded > MaxLength)
        return;
    float* block = samples;
    if (padded != n) {
        // The mirror image continues the block without a jump at its end, so a gain on a band
        // adds no ringing there; what remains is the wrap from the last sample to the first that
        // every periodic block has.
        if (PadBuffer.size() < static_cast<size_t>(padded))
            PadBuffer.resize(padded);
        block = PadBuffer.data();
        std::memcpy(block, samples, sizeof(float) * n);
        for (int i = n; i < padded; i++)
            block[i] = samples[2 * n - 1 - i];
    }
    Transform(block, padded, 1, waveletIndex, block);
    if (gains)
        ScaleBands(padded, block, gains, gainCount);
    Transform(block, padded, 0, waveletIndex, block);
    if (block != samples)
        std::memcpy(samples, block, sizeof(float) * n);
}

int CWaveletFilterBank::DeepestDistinctBand(int waveletIndex, const double* gains, int gainCount) const
{
    if (!gains || gainCount < 2)
        return -1;
    const double last = gains[gainCount - 1];
    const bool anyChange = std::any_of(gains, gains + gainCount, [](double g) { return g != 1.0; });
    // Battle Lemarie and Spline37 do not give a block back: what they lose depends on every level.
    const int index = waveletIndex < 0 || waveletIndex >= WaveletCount ? DefaultWavelet : waveletIndex;
    if (anyChange && (index == 0 || index == 16))
        return gainCount - 2;
    for (int band = gainCount - 2; band >= 0; band--)
        if (gains[band] != last)
            return band;
    return -1;
}

int CWaveletFilterBank::ContextGrid(int waveletIndex, const double* gains, int gainCount) const
{
    const int band = DeepestDistinctBand(waveletIndex, gains, gainCount);
    return band < 0 ? 1 : 1 << std::min(band + 1, 30);
}

int CWaveletFilterBank::ContextSamples(int waveletIndex, const double* gains, int gainCount) const
{
    const int band = DeepestDistinctBand(waveletIndex, gains, gainCount);
    if (band < 0)
        return 0;
    // Each level down to the band's widens the reach by the longer filter at that level's spacing,
    // once on the way in and once on the way back.
    const WaveletFilter& f = GetFilter(waveletIndex);
    const int64_t taps = std::max(f.AnalysisCount, f.SynthesisCount);
    const int64_t reach = 2 * taps * (int64_t{1} << std::min(band + 1, 24));
    return static_cast<int>(std::min<int64_t>(reach, MaxLength));
}
