#include "transforms/CFFTCalc.h"

#include <cmath>
#include <cstring>

#include "transforms/Float4.h"
#include "transforms/Float8.h"
#include "transforms/VectorSupport.h"
#include "platform/os/Timing.h"

namespace {

// The angle constant of every window and twiddle: the results are kept as they were first defined,
// so it is not 2 pi to full precision.
constexpr double TwoPi = 6.283184;

constexpr int SpeedTestPoints = 32768;

// Complex lengths below this are summed directly; from it on the radix-4 steps run on vectors.
constexpr int SmallComplexSize = 16;

}  // namespace

namespace fft_sse2 {
using namespace float4;
using V = Float4;
constexpr int Width = 4;
#include "transforms/FFTKernels.inc"
}  // namespace fft_sse2

#if defined(PEXAMON_HAVE_AVX2)
PEXAMON_AVX2_BEGIN
namespace fft_avx2 {
using namespace float8;
using V = Float8;
constexpr int Width = 8;
#include "transforms/FFTKernels.inc"

// The step of stride 4 with two groups to a vector, each half with its own twiddle.
void Radix4StepStride4(const float* xr, const float* xi, float* yr, float* yi, int size, int, const float* table)
{
    const int quarter = size / 4;
    const int groups = size / 16;
    const float* c1 = table;
    const float* s1 = table + quarter;
    const float* c2 = table + 2 * quarter;
    const float* s2 = table + 3 * quarter;
    const float* c3 = table + 4 * quarter;
    const float* s3 = table + 5 * quarter;
    for (int p = 0; p < groups; p += 2) {
        const int t = 4 * p;
        const Twiddle4 w = {SplatHalves(c1[t], c1[t + 4]), SplatHalves(s1[t], s1[t + 4]),
                            SplatHalves(c2[t], c2[t + 4]), SplatHalves(s2[t], s2[t + 4]),
                            SplatHalves(c3[t], c3[t + 4]), SplatHalves(s3[t], s3[t + 4])};
        const Points4 y = Radix4(LoadPoints(xr + 4 * p, xi + 4 * p, quarter), w);
        float* r = yr + 16 * p;
        float* i = yi + 16 * p;
        StoreHalves(r, r + 16, y.r0);
        StoreHalves(r + 4, r + 20, y.r1);
        StoreHalves(r + 8, r + 24, y.r2);
        StoreHalves(r + 12, r + 28, y.r3);
        StoreHalves(i, i + 16, y.i0);
        StoreHalves(i + 4, i + 20, y.i1);
        StoreHalves(i + 8, i + 24, y.i2);
        StoreHalves(i + 12, i + 28, y.i3);
    }
}
}  // namespace fft_avx2
PEXAMON_AVX2_END
#endif

namespace {

// The inner loops of one vector width.
struct Kernels {
    int Width;
    void (*First)(const float*, const float*, float*, float*, int, const float*);
    void (*Step)(const float*, const float*, float*, float*, int, int, const float*);
    // The step of stride 4, where the vectors may be wider than that.
    void (*Stride4Step)(const float*, const float*, float*, float*, int, int, const float*);
    void (*Last)(const float*, const float*, float*, float*, int);
    void (*Pack)(const float*, const float*, int, float*, float*);
    void (*Bins)(const float*, const float*, const float*, const float*, int, double, float*);
};

const Kernels Sse2Kernels = {4, fft_sse2::FirstRadix4Step, fft_sse2::Radix4Step, fft_sse2::Radix4Step,
                             fft_sse2::LastRadix2Step,
                             fft_sse2::PackBlock, fft_sse2::Bins};
#if defined(PEXAMON_HAVE_AVX2)
const Kernels Avx2Kernels = {8, fft_avx2::FirstRadix4Step, fft_avx2::Radix4Step, fft_avx2::Radix4StepStride4,
                             fft_avx2::LastRadix2Step,
                             fft_avx2::PackBlock, fft_avx2::Bins};
#endif

const Kernels& ActiveKernels()
{
#if defined(PEXAMON_HAVE_AVX2)
    if (vectors::UseAvx2())
        return Avx2Kernels;
#endif
    return Sse2Kernels;
}

}  // namespace

CFFTCalc::CFFTCalc() : TableSize(0), WindowSize(0), WindowType(-1) {}

CFFTCalc::~CFFTCalc() = default;

int CFFTCalc::Pow2(int k)
{
    if (k > 30)
        return 0;
    int p = 1;
    for (int i = 0; i < k; i++)
        p *= 2;
    return p;
}

int CFFTCalc::Log2(int n)
{
    int count = 0;
    while (n != 0) {
        n /= 2;
        count++;
    }
    return count - 1;
}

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

int CFFTCalc::ZeroPad(float* values, int n, int zeroMode)
{
    const int m = PaddedLength(n, zeroMode);
    if (m == n)
        return n;
    const int offset = (m - n) / 2;
    std::memmove(values + offset, values, sizeof(float) * n);
    std::memset(values, 0, sizeof(float) * offset);
    std::memset(values + offset + n, 0, sizeof(float) * (m - offset - n));
    return m;
}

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
        StageTable.resize(2 * size);
        for (int k = 0; k < size; k++) {
            StageTable[2 * k] = static_cast<float>(std::cos(k * complexStep));
            StageTable[2 * k + 1] = static_cast<float>(std::sin(k * complexStep));
        }
    }
    WorkA.resize(2 * size);
    WorkB.resize(2 * size);
    TableSize = n;
}

float* CFFTCalc::RunTransform(const float* re, const float* im)
{
    const int size = ComplexSize();
    float* out = WorkB.data();
    if (size < SmallComplexSize) {
        for (int k = 0; k < size; k++) {
            float sr = 0.0f, si = 0.0f;
            for (int j = 0; j < size; j++) {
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
    // The wide vectors need a quarter of at least their width in the first step.
    const Kernels& k = size >= 64 ? ActiveKernels() : Sse2Kernels;
    k.First(re, im, out, out + size, size, StageTable.data());
    float* other = WorkA.data();
    int s = 4;
    for (; 4 * s <= size; s *= 4) {
        (s == 4 ? k.Stride4Step : k.Step)(out, out + size, other, other + size, size, s, StageTable.data());
        std::swap(out, other);
    }
    if (s < size) {
        k.Last(out, out + size, other, other + size, size);
        std::swap(out, other);
    }
    return out;
}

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
    if (offset % 2) {   // only a block of 2 padded: too short to pack on vectors
        float padded[32] = {};
        for (int i = 0; i < n; i++)
            padded[offset + i] = windowed ? values[i] * w[i] : values[i];
        for (int j = 0; j < size; j++) {
            re[j] = padded[2 * j];
            im[j] = padded[2 * j + 1];
        }
    } else {
        const int base = offset / 2;
        std::memset(re, 0, sizeof(float) * base);
        std::memset(im, 0, sizeof(float) * base);
        std::memset(re + base + n / 2, 0, sizeof(float) * (size - base - n / 2));
        std::memset(im + base + n / 2, 0, sizeof(float) * (size - base - n / 2));
        ActiveKernels().Pack(values, windowed ? w : nullptr, n, re + base, im + base);
    }

    const float* z = RunTransform(re, im);
    // Forward spectra are scaled by 2/m; the bins come out doubled.
    const double scale = forward ? 1.0 / m : 0.5;
    ActiveKernels().Bins(z, z + size, CosTable.data(), SinTable.data(), size, scale, values);
    return size;
}

int CFFTCalc::MeasureSpeed() { return MeasureSpeed(MsClock); }

int CFFTCalc::MeasureSpeed(const std::function<int()>& clock, const std::function<void(int)>& onPass)
{
    // The block in, its bins out over the first half: the spectrum works in place.
    std::vector<float> buffer(SpeedTestPoints);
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
        if (onPass)
            onPass(count);
        int elapsed = clock() - t0;
        if (elapsed < 0)
            elapsed += kMsClockWrap;
        if (elapsed > 1000)
            break;
    }
    return count;
}
