#pragma once

#include <functional>
#include <vector>

// Window shapes, as the "WinFunc" setting stores them; any other value is the rectangle.
enum FFTWindow { FFTWindowHanning = 0, FFTWindowHamming = 1, FFTWindowBlackman = 2, FFTWindowTriangle = 3,
                 FFTWindowRectangle = 4 };
// Centred zero padding, as the "Zero" setting stores it; any other value pads nothing.
enum FFTZeroMode { FFTZeroNone = 0, FFTZeroTwice = 1, FFTZeroFourTimes = 2 };

// Magnitude spectra of blocks of float samples: window, centred zero padding, a power-of-two FFT in
// single precision, magnitudes of the first half.
//
// Keep one object per stream of blocks: its tables and work arrays are built for a length on first
// use and kept, so repeated spectra of one length allocate nothing and compute no sines.
// An object is used by one thread at a time.
class CFFTCalc {
public:
    // The largest block, and so the capacity of the analysis buffers; padding never goes beyond it.
    static constexpr int MaxPoints = 2097152;

    CFFTCalc();
    ~CFFTCalc();
    CFFTCalc(const CFFTCalc&) = delete;
    CFFTCalc& operator=(const CFFTCalc&) = delete;

    // Windows, pads and transforms values[0 .. n - 1] in place; on return values[0 .. bins - 1] are
    // the magnitudes (bin i is i x rate / padded length Hz) and the rest up to the padded length is
    // scratch. values must hold PaddedLength(n, zeroMode) floats. Returns the number of bins, or 0
    // (values untouched) unless n is a power of two from 2 to MaxPoints. A forward spectrum shows a
    // cosine of amplitude A at an exact bin as A; an inverse one is unscaled.
    int Spectrum(float* values, int n, int window, int zeroMode, int forward);

    // Multiplies values[0 .. n - 1] by the window, symmetric about the centre; always 1.
    int ApplyWindow(float* values, int n, int window);
    // Moves the n samples to the centre of the padded length and zeroes the rest (values must hold
    // PaddedLength(n, zeroMode) floats); returns the padded length.
    int ZeroPad(float* values, int n, int zeroMode);
    // The length ZeroPad makes of n samples: 2n or 4n, never beyond MaxPoints, n for other modes.
    static int PaddedLength(int n, int zeroMode);

    // In-place complex FFT of 2^log2n points (log2n 1 .. 21; others do nothing), natural order in and
    // out. Forward divides by 2^log2n / 2; inverse is unscaled.
    void Transform(float* re, float* im, int log2n, int forward);

    // 2^k for k 0 .. 30 (1 for k < 0, 0 beyond 30, which an int cannot hold).
    static int Pow2(int k);
    // floor(log2 |n|) for n != 0, -1 for 0.
    static int Log2(int n);

    // How many 32768-point spectra this machine computes in just over one second (at least 1), on
    // MsClock or on a millisecond clock of the caller's that, like it, starts again from 0 every
    // 10,000,000 ms.
    // onPass, when given, hears the count after every pass (on the measuring thread).
    int MeasureSpeed();
    int MeasureSpeed(const std::function<int()>& clock, const std::function<void(int)>& onPass = {});

    // The spectrum length whose tables are kept (0 before the first transform); a complex Transform of
    // n points keeps those of 2n.
    int GetTableSize() const { return TableSize; }

private:
    void MakeTwiddles(int n);
    void MakeWindow(int n, int window);
    // Forward, unscaled complex FFT of the kept tables' TableSize / 2 points from (re, im); returns the
    // work array holding the real parts, the imaginary parts follow it at ComplexSize().
    float* RunTransform(const float* re, const float* im);
    int ComplexSize() const { return TableSize / 2; }

    int TableSize;
    // cos and sin of 6.283184 k / TableSize for k < TableSize / 2: the twiddles that turn the complex
    // transform of the even and odd samples into the spectrum.
    std::vector<float> CosTable;
    std::vector<float> SinTable;
    // Per radix-4 step p < TableSize / 8: cos and sin of p, 2p and 3p times 6.283184 / (TableSize / 2).
    std::vector<float> StageTable;
    std::vector<float> WorkA;
    std::vector<float> WorkB;
    int WindowSize;
    int WindowType;
    std::vector<float> WindowTable;
};
