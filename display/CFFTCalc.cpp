/*
 * Computes fast Fourier transforms and magnitude spectra of float blocks whose length is a power
 * of two. Spectrum windows and pads a real block, packs it into a complex block of half the
 * length, transforms it and separates the bins again; Transform hands complex data to the same
 * RunTransform. Both call MakeTwiddles first, because it sizes the tables and the two work buffers
 * that RunTransform relies on. Tables are kept between calls and rebuilt when the length or window
 * changes. As all this is shared member state, one object must not run two calculations at the
 * same time.
 */
#include "display/CFFTCalc.h"

#include <cmath>
#include <cstring>

#include "display/Float4.h"
#include "sound/Timing.h"

namespace {

using namespace float4;

// The angle constant of every window and twiddle: the results are kept as they were first defined,
// so it is not 2 pi to full precision.
constexpr double TwoPi = 6.283184;

constexpr int SpeedTestPoints = 32768;

// Complex lengths below this are summed directly; from it on the radix-4 steps run on vectors.
constexpr int SmallComplexSize = 16;

// One radix-4 step of the decimation in frequency: y_r = w_r x sum over k of x_k (-i)^(rk), with the
// forward twiddles w_r = c_r - i s_r.
struct Twiddle4 {
    Float4 c1, s1, c2, s2, c3, s3;
};
inline void Radix4(const Float4 (&xr)[4], const Float4 (&xi)[4], const Twiddle4& w, Float4 (&yr)[4], Float4 (&yi)[4])
{
    const Float4 apcr = xr[0] + xr[2], apci = xi[0] + xi[2];
    const Float4 amcr = xr[0] - xr[2], amci = xi[0] - xi[2];
    const Float4 bpdr = xr[1] + xr[3], bpdi = xi[1] + xi[3];
    const Float4 bmdr = xr[1] - xr[3], bmdi = xi[1] - xi[3];
    yr[0] = apcr + bpdr;
    yi[0] = apci + bpdi;
    // Multiplying by -i turns (r, i) into (i, -r), so x1 - x3 enters t1 with its parts exchanged
    // and one sign changed, and t3 with both signs the other way round.
    const Float4 t1r = amcr + bmdi, t1i = amci - bmdr;
    const Float4 t2r = apcr - bpdr, t2i = apci - bpdi;
    const Float4 t3r = amcr - bmdi, t3i = amci + bmdr;
    yr[1] = t1r * w.c1 + t1i * w.s1;
    yi[1] = t1i * w.c1 - t1r * w.s1;
    yr[2] = t2r * w.c2 + t2i * w.s2;
    yi[2] = t2i * w.c2 - t2r * w.s2;
    yr[3] = t3r * w.c3 + t3i * w.s3;
    yi[3] = t3i * w.c3 - t3r * w.s3;
}

// The first step (stride 1) runs its vectors across the groups and transposes them on the way out.
void FirstRadix4Step(const float* xr, const float* xi, float* yr, float* yi, int size, const float* table)
{
    const int quarter = size / 4;
    for (int p = 0; p < quarter; p += 4) {
        Float4 ar[4], ai[4], br[4], bi[4];
        for (int k = 0; k < 4; k++) {
            ar[k] = Load(xr + p + k * quarter);
            ai[k] = Load(xi + p + k * quarter);
        }
        // The table holds six runs of quarter values in the order c1, s1, c2, s2, c3, s3, as
        // MakeTwiddles lays them out. Loading four at once needs quarter to be a multiple of 4,
        // hence a size of at least 16.
        const Twiddle4 w = {Load(table + p), Load(table + quarter + p), Load(table + 2 * quarter + p),
                            Load(table + 3 * quarter + p), Load(table + 4 * quarter + p),
                            Load(table + 5 * quarter + p)};
        Radix4(ar, ai, w, br, bi);
        // Each br[r] holds output r of four neighbouring groups, while group p wants its four
        // outputs side by side from index 4p. The transpose gathers one group in each vector.
        Transpose(br[0], br[1], br[2], br[3]);
        Transpose(bi[0], bi[1], bi[2], bi[3]);
        for (int k = 0; k < 4; k++) {
            Store(yr + 4 * (p + k), br[k]);
            Store(yi + 4 * (p + k), bi[k]);
        }
    }
}

// A later step of stride s (a power of 4 from 4 on): one twiddle per group, vectors along the stride.
void Radix4Step(const float* xr, const float* xi, float* yr, float* yi, int size, int s, const float* table)
{
    const int quarter = size / 4;
    const int groups = size / (4 * s);
    for (int p = 0; p < groups; p++) {
        // At stride s, group p needs entry p x s of the full-length table. With size 64 and s = 4
        // there are 4 groups, which read entries 0, 4, 8 and 12 of the 16.
        const int t = p * s;
        const Twiddle4 w = {Splat(table[t]), Splat(table[quarter + t]), Splat(table[2 * quarter + t]),
                            Splat(table[3 * quarter + t]), Splat(table[4 * quarter + t]),
                            Splat(table[5 * quarter + t])};
        // Inputs lie a quarter of the block apart, outputs only s apart. This reordering leaves
        // the final result in natural order without a bit reversal, but source and target must be
        // different buffers.
        const int in = s * p;
        const int out = 4 * s * p;
        for (int q = 0; q < s; q += 4) {
            Float4 ar[4], ai[4], br[4], bi[4];
            for (int k = 0; k < 4; k++) {
                ar[k] = Load(xr + in + k * quarter + q);
                ai[k] = Load(xi + in + k * quarter + q);
            }
            Radix4(ar, ai, w, br, bi);
            for (int k = 0; k < 4; k++) {
                Store(yr + out + k * s + q, br[k]);
                Store(yi + out + k * s + q, bi[k]);
            }
        }
    }
}

// The closing radix-2 step of an odd power of two.
void LastRadix2Step(const float* xr, const float* xi, float* yr, float* yi, int size)
{
    const int half = size / 2;
    // Only one group is left at this point, so its twiddle is 1 and a sum and a difference
    // suffice.
    for (int q = 0; q < half; q += 4) {
        const Float4 ar = Load(xr + q), ai = Load(xi + q), br = Load(xr + half + q), bi = Load(xi + half + q);
        Store(yr + q, ar + br);
        Store(yi + q, ai + bi);
        Store(yr + half + q, ar - br);
        Store(yi + half + q, ai - bi);
    }
}

}  // namespace

// A stored size of 0 matches no usable length, so the first request builds its tables.
CFFTCalc::CFFTCalc() : TableSize(0), WindowSize(0), WindowType(-1) {}

CFFTCalc::~CFFTCalc() = default;

int CFFTCalc::Pow2(int k)
{
    // 2^31 does not fit an int, so larger exponents give 0. A negative k skips the loop and gives
    // 1.
    if (k > 30)
        return 0;
    int p = 1;
    for (int i = 0; i < k; i++)
        p *= 2;
    return p;
}

// Counts the halvings down to zero, which gives the logarithm rounded down: 1000 takes 10 halvings
// and yields 9. Zero yields -1.
int CFFTCalc::Log2(int n)
{
    int count = 0;
    while (n != 0) {
        n /= 2;
        count++;
    }
    return count - 1;
}

// A padding that would exceed MaxPoints falls back to the next smaller one: four times becomes
// twice, and twice becomes none. Lengths out of range come back unchanged.
int CFFTCalc::PaddedLength(int n, int zeroMode)
{
    if (n < 1 || n > MaxPoints)
        return n;
    if (zeroMode == FFTZeroFourTimes && n <= MaxPoints / 4)
        return 4 * n;
    if ((zeroMode == FFTZeroTwice || zeroMode == FFTZeroFourTimes) && n <= MaxPoints / 2)
        return 2 * n;
    return n;
}

// Fills WindowTable symmetrically from the middle outwards; n must be at least 1. For n = 8 the
// triangle gives 0.75 at 3 and 4, 0.5 at 2 and 5, 0.25 at 1 and 6, and the ends 0 and 7 are set to
// zero separately.
void CFFTCalc::MakeWindow(int n, int window)
{
    if (n == WindowSize && window == WindowType)
        return;
    WindowTable.assign(n, 1.0f);
    const int h = n / 2;
    for (int k = 1; k < h; k++) {
        const double x = k * TwoPi / n;
        double w = 1.0;
        switch (window) {
        case FFTWindowHanning: w = 0.5 + 0.5 * std::cos(x); break;
        case FFTWindowHamming: w = 0.54 + 0.46 * std::cos(x); break;
        case FFTWindowBlackman: w = 0.42 + 0.5 * std::cos(x) + 0.08 * std::cos(2 * x); break;
        default: w = 1.0 - k * 2.0 / n; break;
        }
        WindowTable[h - k] = static_cast<float>(w);
        WindowTable[h + k - 1] = static_cast<float>(w);
    }
    WindowTable[0] = 0.0f;
    WindowTable[n - 1] = 0.0f;
    WindowSize = n;
    WindowType = window;
}

// An unknown window type or an empty block leaves the values as they are; the result is 1 in
// either case.
int CFFTCalc::ApplyWindow(float* values, int n, int window)
{
    if (n < 1 || window < FFTWindowHanning || window > FFTWindowTriangle)
        return 1;
    MakeWindow(n, window);
    const float* w = WindowTable.data();
    for (int i = 0; i < n; i++)
        values[i] *= w[i];
    // The window's ends are zero, whatever the samples held (also infinities).
    values[0] = 0.0f;
    values[n - 1] = 0.0f;
    return 1;
}

// Centres the n samples in the padded length and returns that length; values must have room for
// it. With n = 1024 and fourfold padding, m is 4096 and 1536 zeros go on each side.
int CFFTCalc::ZeroPad(float* values, int n, int zeroMode)
{
    const int m = PaddedLength(n, zeroMode);
    if (m == n)
        return n;
    const int offset = (m - n) / 2;
    // The samples must move before the front is cleared, and the two ranges can overlap, hence
    // memmove.
    std::memmove(values + offset, values, sizeof(float) * n);
    std::memset(values, 0, sizeof(float) * offset);
    std::memset(values + offset + n, 0, sizeof(float) * (m - offset - n));
    return m;
}

// Takes the real length n; the complex length is half of it. CosTable and SinTable step by 1/n of
// a turn for separating the bins in Spectrum, StageTable by 1/size of a turn for RunTransform.
void CFFTCalc::MakeTwiddles(int n)
{
    if (n == TableSize)
        return;
    const int size = n / 2;   // the complex length
    const double step = n == 0 ? 1.0 : TwoPi / n;
    CosTable.resize(size);
    SinTable.resize(size);
    for (int k = 0; k < size; k++) {
        CosTable[k] = static_cast<float>(std::cos(k * step));
        SinTable[k] = static_cast<float>(std::sin(step * k));
    }
    const double complexStep = TwoPi / size;
    if (size >= SmallComplexSize) {
        const int quarter = size / 4;
        StageTable.resize(6 * quarter);
        for (int r = 1; r <= 3; r++) {
            for (int p = 0; p < quarter; p++) {
                StageTable[(2 * r - 2) * quarter + p] = static_cast<float>(std::cos(r * p * complexStep));
                StageTable[(2 * r - 1) * quarter + p] = static_cast<float>(std::sin(r * p * complexStep));
            }
        }
    } else {
        // The direct sum reads one full turn as cosine and sine pairs, a different layout from the
        // six runs above.
        StageTable.resize(2 * size);
        for (int k = 0; k < size; k++) {
            StageTable[2 * k] = static_cast<float>(std::cos(k * complexStep));
            StageTable[2 * k + 1] = static_cast<float>(std::sin(k * complexStep));
        }
    }
    // Each buffer holds the real parts in its first half and the imaginary parts in its second.
    // Resizing can move them, so pointers into them may be taken only after this call.
    WorkA.resize(2 * size);
    WorkB.resize(2 * size);
    TableSize = n;
}

// Returns size real parts followed by size imaginary parts, unscaled. The result lies in WorkA or
// WorkB, depending on the number of steps, and lasts until the next transform.
float* CFFTCalc::RunTransform(const float* re, const float* im)
{
    const int size = ComplexSize();
    float* out = WorkB.data();
    if (size < SmallComplexSize) {
        for (int k = 0; k < size; k++) {
            float sr = 0.0f, si = 0.0f;
            for (int j = 0; j < size; j++) {
                // The angle repeats after a full turn, so the product is reduced to an index
                // within the table.
                const int r = (j * k) % size;
                const float c = StageTable[2 * r], s = StageTable[2 * r + 1];
                sr += re[j] * c + im[j] * s;
                si += im[j] * c - re[j] * s;
            }
            out[k] = sr;
            out[size + k] = si;
        }
        return out;
    }
    // The input may itself lie in WorkA, as it does for Spectrum. This step must therefore write
    // to WorkB and finish reading before WorkA becomes a target.
    FirstRadix4Step(re, im, out, out + size, size, StageTable.data());
    float* other = WorkA.data();
    int s = 4;
    for (; 4 * s <= size; s *= 4) {
        Radix4Step(out, out + size, other, other + size, size, s, StageTable.data());
        std::swap(out, other);
    }
    // Size 64 is used up by strides 1, 4 and 16. Size 32 stops with s = 16, and a factor of 2
    // remains.
    if (s < size) {
        LastRadix2Step(out, out + size, other, other + size, size);
        std::swap(out, other);
    }
    return out;
}

// Works in place on 2^log2n complex values and does nothing when log2n is out of range. Only the
// forward direction is scaled, by 2/n, so forward followed by inverse returns about twice the
// input.
void CFFTCalc::Transform(float* re, float* im, int log2n, int forward)
{
    if (log2n < 1 || log2n > Log2(MaxPoints))
        return;
    const int n = Pow2(log2n);
    MakeTwiddles(2 * n);
    // The inverse is the forward transform with real and imaginary parts exchanged on the way in
    // and out.
    const float* out = forward ? RunTransform(re, im) : RunTransform(im, re);
    const float* outRe = forward ? out : out + n;
    const float* outIm = forward ? out + n : out;
    if (forward) {
        const float scale = 2.0f / static_cast<float>(n);
        for (int i = 0; i < n; i++) {
            re[i] = outRe[i] * scale;
            im[i] = outIm[i] * scale;
        }
    } else {
        std::memcpy(re, outRe, sizeof(float) * n);
        std::memcpy(im, outIm, sizeof(float) * n);
    }
}

// Replaces values with m/2 magnitudes, m being the padded length, and returns their count; bin m/2
// itself is not delivered. Fourfold padding turns n samples into 2n bins, so values needs room for
// them. A length that is not a power of two from 2 to MaxPoints returns 0 and changes nothing.
int CFFTCalc::Spectrum(float* values, int n, int window, int zeroMode, int forward)
{
    if (n < 2 || n > MaxPoints || n != Pow2(Log2(n)))
        return 0;
    const bool windowed = window >= FFTWindowHanning && window <= FFTWindowTriangle;
    if (windowed)
        MakeWindow(n, window);
    const int m = PaddedLength(n, zeroMode);
    const int size = m / 2;
    MakeTwiddles(m);

    // The even samples of the padded, windowed block are the real parts of a complex block of half
    // the length, the odd ones its imaginary parts.
    float* re = WorkA.data();
    float* im = re + size;
    const int offset = (m - n) / 2;
    const float* w = WindowTable.data();
    // Blocks of 2 or 4 samples are too short for the vector loop, and an offset of 1 or 3 would
    // swap even and odd places. At most 4 x 4 = 16 entries of padded are used.
    if (offset % 2 || n < 8) {
        float padded[32] = {};
        for (int i = 0; i < n; i++)
            padded[offset + i] = windowed ? values[i] * w[i] : values[i];
        for (int j = 0; j < size; j++) {
            re[j] = padded[2 * j];
            im[j] = padded[2 * j + 1];
        }
    } else {
        // Offsets count complex values here. For n = 8 padded to 32, size is 16 and offset 12, so
        // 6 zeros, 4 sample pairs and 6 zeros fill each part.
        const int base = offset / 2;
        std::memset(re, 0, sizeof(float) * base);
        std::memset(im, 0, sizeof(float) * base);
        std::memset(re + base + n / 2, 0, sizeof(float) * (size - base - n / 2));
        std::memset(im + base + n / 2, 0, sizeof(float) * (size - base - n / 2));
        float* r = re + base;
        float* q = im + base;
        for (int i = 0; i < n; i += 8) {
            Float4 lo = Load(values + i), hi = Load(values + i + 4);
            if (windowed) {
                lo = lo * Load(w + i);
                hi = hi * Load(w + i + 4);
            }
            Float4 even, odd;
            Deinterleave(lo, hi, even, odd);
            Store(r + i / 2, even);
            Store(q + i / 2, odd);
        }
    }

    const float* z = RunTransform(re, im);
    const float* zr = z;
    const float* zi = z + size;
    // Bin k from the transform Z of the complex block: 2X[k] = Z[k] + conj Z[-k]
    // - i W^k (Z[k] - conj Z[-k]), W^k = cos - i sin of 6.283184 k / m. Forward spectra are scaled by 2/m.
    const double scale = forward ? 1.0 / m : 0.5;
    const float* wc = CosTable.data();
    const float* ws = SinTable.data();
    // Bin 0 pairs with itself, which the modulo handles; a mirrored vector load at k = 0 would run
    // past the real parts.
    const int scalarBins = size < 8 ? size : 4;
    for (int k = 0; k < scalarBins; k++) {
        const int c = (size - k) % size;
        const float ar = zr[k], ai = zi[k], cr = zr[c], ci = zi[c];
        const float oddR = ai + ci, oddI = cr - ar;
        const float xr = (ar + cr) + (wc[k] * oddR + ws[k] * oddI);
        const float xi = (ai - ci) + (wc[k] * oddI - ws[k] * oddR);
        values[k] = static_cast<float>(
            std::sqrt(static_cast<double>(xr) * xr + static_cast<double>(xi) * xi) * scale);
    }
    for (int k = scalarBins; k < size; k += 4) {
        const Float4 ar = Load(zr + k), ai = Load(zi + k);
        // The partners of k to k + 3 are size - k down to size - k - 3. For size 8 and k = 4,
        // entries 1 to 4 are loaded and reversed to 4, 3, 2, 1.
        const Float4 cr = Reverse(Load(zr + size - k - 3)), ci = Reverse(Load(zi + size - k - 3));
        const Float4 c = Load(wc + k), s = Load(ws + k);
        const Float4 oddR = ai + ci, oddI = cr - ar;
        const Float4 xr = (ar + cr) + (c * oddR + s * oddI);
        const Float4 xi = (ai - ci) + (c * oddI - s * oddR);
        Store(values + k, Magnitude(xr, xi, scale));
    }
    return size;
}

int CFFTCalc::MeasureSpeed() { return MeasureSpeed(MsClock); }

// Returns how many rounds of tone and spectrum are finished when the clock, in milliseconds, first
// shows more than 1000 elapsed. The round in progress is completed and counted, so the result is
// at least 1.
int CFFTCalc::MeasureSpeed(const std::function<int()>& clock)
{
    std::vector<float> buffer(2 * SpeedTestPoints);
    // The test tone sin(i x step), i = Fine x h + l, by the angle sum from two short tables, so that
    // the count measures the spectra rather than the sine routine.
    constexpr int Fine = 256;
    constexpr int Coarse = SpeedTestPoints / Fine;
    double fineSin[Fine], fineCos[Fine];
    const int t0 = clock();
    int count = 0;
    for (;;) {
        const double step = 3.141592 / (count + 180.0);
        for (int l = 0; l < Fine; l++) {
            fineSin[l] = std::sin(l * step);
            fineCos[l] = std::cos(l * step);
        }
        for (int h = 0; h < Coarse; h++) {
            const double a = static_cast<double>(h) * Fine * step;
            const double sa = std::sin(a), ca = std::cos(a);
            float* out = buffer.data() + h * Fine;
            for (int l = 0; l < Fine; l++)
                out[l] = static_cast<float>(sa * fineCos[l] + ca * fineSin[l]);
        }
        Spectrum(buffer.data(), SpeedTestPoints, FFTWindowHanning, FFTZeroNone, 1);
        count++;
        int elapsed = clock() - t0;
        // A negative difference means the clock has wrapped since t0; adding its period restores
        // the true elapsed time.
        if (elapsed < 0)
            elapsed += kMsClockWrap;
        if (elapsed > 1000)
            break;
    }
    return count;
}
