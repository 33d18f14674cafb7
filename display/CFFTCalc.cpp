#include "display/CFFTCalc.h"

#include <cmath>
#include <cstring>

namespace {

// The angle constant of every window and twiddle: the results are kept as they were first defined,
// so it is not 2 pi to full precision.
constexpr double TwoPi = 6.283184;

// MsClock starts again from 0 every 10,000 seconds.
constexpr int ClockWrap = 10000000;

constexpr int SpeedTestPoints = 32768;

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
    const double step = n == 0 ? 1.0 : TwoPi / n;
    CosTable.resize(n / 2);
    SinTable.resize(n / 2);
    for (int k = 0; k < n / 2; k++) {
        CosTable[k] = static_cast<float>(std::cos(k * step));
        SinTable[k] = static_cast<float>(std::sin(step * k));
    }
    TableSize = n;
}

void CFFTCalc::Transform(float* re, float* im, int log2n, int forward)
{
    if (log2n < 1 || log2n > Log2(MaxPoints))
        return;
    const int n = Pow2(log2n);
    MakeTwiddles(n);
    const float sign = forward ? -1.0f : 1.0f;
    for (int h = n / 2; h >= 1; h /= 2) {
        int d = 0;
        for (int g = 0; g < n; g += 2 * h) {
            const float c = CosTable[d];
            const float s = sign * SinTable[d];
            for (int i = g; i < g + h; i++) {
                const float tr = re[i + h] * c - im[i + h] * s;
                const float ti = re[i + h] * s + im[i + h] * c;
                re[i + h] = re[i] - tr;
                im[i + h] = im[i] - ti;
                re[i] = re[i] + tr;
                im[i] = im[i] + ti;
            }
            int l = n / 4;
            while (l > 0 && l <= d) {
                d -= l;
                l /= 2;
            }
            d += l;
        }
    }
    for (int i = 0, j = 0; i < n - 1; i++) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        int k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    if (forward) {
        const float scale = static_cast<float>(n / 2);
        for (int i = 0; i < n; i++) {
            re[i] /= scale;
            im[i] /= scale;
        }
    }
}

int CFFTCalc::Spectrum(float* values, int n, int window, int zeroMode, int forward)
{
    if (n < 2 || n > MaxPoints || n != Pow2(Log2(n)))
        return 0;
    ApplyWindow(values, n, window);
    const int m = ZeroPad(values, n, zeroMode);
    WorkRe.resize(m);
    WorkIm.resize(m);
    std::memcpy(WorkRe.data(), values, sizeof(float) * m);
    std::memset(WorkIm.data(), 0, sizeof(float) * m);
    Transform(WorkRe.data(), WorkIm.data(), Log2(m), forward);
    for (int i = 0; i < m / 2; i++) {
        const double r = WorkRe[i];
        const double q = WorkIm[i];
        values[i] = static_cast<float>(std::sqrt(r * r + q * q));
    }
    return m / 2;
}

int CFFTCalc::MeasureSpeed(const std::function<int()>& clock)
{
    std::vector<float> buffer(2 * SpeedTestPoints);
    const int t0 = clock();
    int count = 0;
    for (;;) {
        const double step = 3.141592 / (count + 180.0);
        for (int i = 0; i < SpeedTestPoints; i++)
            buffer[i] = static_cast<float>(std::sin(i * step));
        Spectrum(buffer.data(), SpeedTestPoints, FFTWindowHanning, FFTZeroNone, 1);
        count++;
        int elapsed = clock() - t0;
        if (elapsed < 0)
            elapsed += ClockWrap;
        if (elapsed > 1000)
            break;
    }
    return count;
}
