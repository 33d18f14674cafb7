#pragma once

#include <memory>
#include <vector>

// One wavelet as two coefficient sets: set A is the analysis low-pass filter (the synthesis high-pass
// is derived from it), set B the synthesis low-pass filter (the analysis high-pass is derived from it).
struct WaveletFilter {
    const float* AnalysisCoef;
    int AnalysisCount;
    const float* SynthesisCoef;
    int SynthesisCount;
    int AnalysisLowStart;
    int AnalysisHighStart;
    int SynthesisLowStart;
    int SynthesisHighStart;
};

constexpr int WaveletCount = 17;

// The wavelets by index, as the wavelet page and the wavelet filter dialog list them.
inline constexpr const char* WaveletNames[WaveletCount] = {
    "Battle Lemarie", "Burt Adelson", "Coiflet2", "Coiflet4", "Coiflet6", "Daubechies4",
    "Daubechies6", "Daubechies8", "Daubechies10", "Daubechies12", "Daubechies20", "Haar",
    "Pseudocieflet44", "Spline22", "Spline24", "Spline33", "Spline37"};

// Periodic multilevel discrete wavelet transform of float blocks with the seventeen fixed wavelets.
//
// Layout of a transformed block of N = 2^L values: entry 0 is the final approximation, entry 1 the
// detail of the coarsest level, and level a (0 the finest) occupies entries N/2^(a+1) .. N/2^a - 1,
// the band from rate/2^(a+2) to rate/2^(a+1) Hz.
//
// Every transform uses the object's one work area: one thread at a time.
class CWaveletFilterBank {
public:
    // The work area, allocated once: no transform allocates.
    static constexpr int WorkBufferFloats = 26000000;
    // Blocks longer than this are left alone (the work area also holds the wrapped borders).
    static constexpr int MaxLength = WorkBufferFloats - 1024;
    // The wavelet used for an index outside 0 .. WaveletCount - 1 ("Spline24").
    static constexpr int DefaultWavelet = 14;

    CWaveletFilterBank();
    ~CWaveletFilterBank();
    CWaveletFilterBank(const CWaveletFilterBank&) = delete;
    CWaveletFilterBank& operator=(const CWaveletFilterBank&) = delete;

    // Multilevel analysis (forward != 0) or synthesis of input[0 .. n - 1] into output[0 .. n - 1]
    // (the two may be the same array) with the wavelet of that index. n <= 1 or above MaxLength
    // leaves the output untouched. Analysis and synthesis are each other's inverse only when n is a
    // power of two: use FilterSamples for blocks of other lengths.
    void Transform(const float* input, int n, int forward, int waveletIndex, float* output);
    void Transform1D(const float* input, int n, int forward, const WaveletFilter& filter, float* output);
    // One level over len values: analysis writes len/2 low values then len/2 high ones, synthesis
    // takes them in that order. Of an odd length, analysis writes (len - 1)/2 of each and passes the
    // last value through.
    void TransformLevel(const WaveletFilter& filter, int forward, const float* input, int len, float* output);

    // 0 .. 16 select a wavelet, any other index "Spline24".
    const WaveletFilter& GetFilter(int waveletIndex) const;

    // Multiplies the coefficients of one level of a transformed block of n values by gain; level 12
    // also takes the approximation and every coarser level. 1 when the level exists, 0 (nothing
    // changed) when it does not.
    static int ScaleLevel(int n, float* coefficients, double gain, int level);

    // Multiplies band i of a transformed block of n values by gains[i]: band i below count - 1 is
    // the detail of level i; the last band is level count - 1 with every coarser level and the
    // approximation, so that each coefficient is scaled once and the last gain always reaches the
    // lowest frequencies (the approximation of a block of 2^k values is band k when count > k).
    static void ScaleBands(int n, float* coefficients, const double* gains, int count);

    // Filters samples[0 .. n - 1] in place: analysis, ScaleBands with the gains, synthesis.
    // A block whose length is not a power of two (the tail of a file) is extended by its mirror
    // image to the next power of two, so that with all gains 1 every reconstructing wavelet gives
    // it back. Blocks that cannot be extended within MaxLength, and n < 2, are left alone.
    void FilterSamples(float* samples, int n, int waveletIndex, const double* gains, int gainCount);

    // How far, in samples on either side, a filtered sample depends on the samples around it: a
    // block filtered with that many samples of its neighbours on each side, in a run that starts
    // on a multiple of ContextGrid, comes out as it would in the middle of a longer run. Only the
    // bands whose gain differs from the last band's reach out (the rest, scaled alike, add up to
    // the samples scaled by that gain); with a wavelet that does not give a block back, every band
    // does. 0 when every gain is the last one's.
    int ContextSamples(int waveletIndex, const double* gains, int gainCount) const;
    int ContextGrid(int waveletIndex, const double* gains, int gainCount) const;

private:
    // The deepest band whose gain matters on its own, or -1.
    int DeepestDistinctBand(int waveletIndex, const double* gains, int gainCount) const;

    // The level on vectors, reading wrapped copies of its phases; false (nothing done) for a filter
    // too long for them.
    bool TransformLevelVector(const WaveletFilter& filter, int forward, const float* input, int len, float* output);
    void TransformLevelPlain(const WaveletFilter& filter, int forward, const float* input, int len, float* output);

    std::unique_ptr<float[]> WorkBuffer;
    WaveletFilter Filters[WaveletCount];
    std::vector<float> PadBuffer;
};
