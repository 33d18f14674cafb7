// Spectra of CFFTCalc against FFTW's real-input transform (planned with FFTW_MEASURE, the same
// window and magnitudes), the wavelet transform's throughput and the start-up speed count.
//   build/bench/bench_fft
#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "transforms/CFFTCalc.h"
#include "transforms/VectorSupport.h"
#include "transforms/CWaveletFilterBank.h"

namespace {

// Times CFFTCalc's spectrum against the same steps built around FFTW, and a wavelet round trip,
// all on random blocks. The second argument of the two spectrum benchmarks selects a variant: SSE2
// vectors only for CFFTCalc, the bare transform for FFTW. RecordingReporter stores the seconds per
// iteration under each run's name, and main finds them again by that name to print ratios.
// Benchmark names, argument order and sizes must therefore agree between the registrations,
// SpectrumSizes and the lookups.
std::vector<float> Block(int n)
{
    // Seeding with the length gives every benchmark of one size identical samples, so the compared
    // times come from the same input.
    std::mt19937 rng(n);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

void BM_Spectrum(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> block = Block(n);
    std::vector<float> values(n);
    CFFTCalc fft;
    vectors::LimitToBaseline(state.range(1) != 0);
    for (auto _ : state) {
        // Each pass starts from the original samples because Spectrum works in the array it is
        // given. The copy is part of the measured time.
        std::memcpy(values.data(), block.data(), sizeof(float) * n);
        fft.Spectrum(values.data(), n, FFTWindowHanning, FFTZeroNone, 1);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    // Lifted again so that benchmarks running later are not held to SSE2.
    vectors::LimitToBaseline(false);
}

// The window and the double-precision magnitudes around FFTW's transform, on the same vectors that
// CFFTCalc uses on this machine, so that the ratio compares the transforms.
void WindowSse2(const float* block, const float* window, float* in, int n)
{
    // Handles four floats a step with no remainder loop, so n must be a multiple of 4; with n = 6
    // the second step would touch elements 4 to 7.
    for (int i = 0; i < n; i += 4)
        _mm_storeu_ps(in + i, _mm_mul_ps(_mm_loadu_ps(block + i), _mm_loadu_ps(window + i)));
}

void MagnitudesSse2(const float* c, int bins, double scale, float* values)
{
    const __m128d s = _mm_set1_pd(scale);
    for (int i = 0; i < bins; i += 2) {
        const __m128 pair = _mm_loadu_ps(c + 2 * i);   // re0 im0 re1 im1
        const __m128d z = _mm_cvtps_pd(pair), y = _mm_cvtps_pd(_mm_movehl_ps(pair, pair));
        const __m128d zz = _mm_mul_pd(z, z), yy = _mm_mul_pd(y, y);
        // Pairs the squares by bin: the low halves hold both real parts, the high halves both
        // imaginary parts. For bins 3+4i and 0+2i, (9, 0) + (16, 4) gives (25, 4), whose roots are
        // 5 and 2 before scaling.
        const __m128d sum = _mm_add_pd(_mm_unpacklo_pd(zz, yy), _mm_unpackhi_pd(zz, yy));
        _mm_storel_pi(reinterpret_cast<__m64*>(values + i), _mm_cvtpd_ps(_mm_mul_pd(_mm_sqrt_pd(sum), s)));
    }
}

// Only this function is compiled for AVX2, so it may be called only after the processor check.
// Here n must be a multiple of 8.
__attribute__((target("avx2"))) void WindowAvx2(const float* block, const float* window, float* in, int n)
{
    for (int i = 0; i < n; i += 8)
        _mm256_storeu_ps(in + i, _mm256_mul_ps(_mm256_loadu_ps(block + i), _mm256_loadu_ps(window + i)));
}

__attribute__((target("avx2"))) void MagnitudesAvx2(const float* c, int bins, double scale, float* values)
{
    const __m256d s = _mm256_set1_pd(scale);
    for (int i = 0; i < bins; i += 4) {
        const __m256 four = _mm256_loadu_ps(c + 2 * i);   // re0 im0 re1 im1 re2 im2 re3 im3
        const __m256d z = _mm256_cvtps_pd(_mm256_castps256_ps128(four));
        const __m256d y = _mm256_cvtps_pd(_mm256_extractf128_ps(four, 1));
        const __m256d sum = _mm256_hadd_pd(_mm256_mul_pd(z, z), _mm256_mul_pd(y, y));   // bins 0 2 1 3
        const __m128 mag = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sqrt_pd(sum), s));
        // The horizontal add works within 128-bit halves and leaves the bins as 0 2 1 3; swapping
        // the middle two restores 0 1 2 3.
        _mm_storeu_ps(values + i, _mm_shuffle_ps(mag, mag, _MM_SHUFFLE(3, 1, 2, 0)));
    }
}

void BM_SpectrumFFTW(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> block = Block(n);
    std::vector<float> window(n, 1.0f), values(n / 2);
    // Applying the window to ones leaves its factors in the array, so FFTW's input gets the same
    // window as CFFTCalc's.
    CFFTCalc().ApplyWindow(window.data(), n, FFTWindowHanning);
    float* in = fftwf_alloc_real(n);
    // A real transform of n points has n/2 + 1 bins. The last one is computed, but the magnitudes
    // stop at n/2, the size of values.
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const bool transformOnly = state.range(1) != 0;
    const bool avx2 = __builtin_cpu_supports("avx2");
    // Filled after planning, because FFTW_MEASURE overwrites the arrays. It also supplies the
    // input of the transform-only runs, which skip the windowing in the loop.
    WindowSse2(block.data(), window.data(), in, n);
    for (auto _ : state) {
        if (!transformOnly)
            (avx2 ? WindowAvx2 : WindowSse2)(block.data(), window.data(), in, n);
        fftwf_execute(plan);
        // A sine of amplitude A centred on a bin has magnitude A * n / 2 before windowing, so 2 /
        // n restores A: for n = 4096 and A = 100, 204800 becomes 100.
        if (!transformOnly)
            (avx2 ? MagnitudesAvx2 : MagnitudesSse2)(&out[0][0], n / 2, 2.0 / n, values.data());
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void BM_WaveletForwardInverse(benchmark::State& state)
{
    static CWaveletFilterBank bank;
    const int n = static_cast<int>(state.range(0));
    const int wavelet = static_cast<int>(state.range(1));
    const std::vector<float> block = Block(n);
    std::vector<float> coef(n), back(n);
    for (auto _ : state) {
        bank.Transform(block.data(), n, 1, wavelet, coef.data());
        bank.Transform(coef.data(), n, 0, wavelet, back.data());
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    // Counts n samples per round trip, not 2n, although each pass runs two transforms.
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(WaveletNames[wavelet]);
}

const int SpectrumSizes[] = {4096, 32768, 2097152};

// Second argument 1: the SSE2 vectors of every x86-64 only, even where AVX2 is there.
BENCHMARK(BM_Spectrum)->ArgsProduct({{4096, 32768, 2097152}, {0, 1}})->Unit(benchmark::kMicrosecond);
// Second argument 1 times FFTW's transform alone, without window and magnitudes.
BENCHMARK(BM_SpectrumFFTW)->ArgsProduct({{4096, 32768, 2097152}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveletForwardInverse)
    ->ArgsProduct({{16384, 2097152}, {11, 5, 14, 10, 0}})
    ->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run, so that the ratios can be printed at the end.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Aggregates and runs without iterations are left out, the latter to avoid dividing by zero.
    // 0.5 s over 1000 iterations is stored as 0.0005. A repeated name keeps its last run.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nSpectrum (Hanning window, transform, magnitudes), ours / FFTW:\n");
    for (int n : SpectrumSizes) {
        const std::string arg = "/" + std::to_string(n);
        const auto ours = reporter.seconds.find("BM_Spectrum" + arg + "/0");
        const auto baseline = reporter.seconds.find("BM_Spectrum" + arg + "/1");
        const auto fftw = reporter.seconds.find("BM_SpectrumFFTW" + arg + "/0");
        const auto bare = reporter.seconds.find("BM_SpectrumFFTW" + arg + "/1");
        const auto end = reporter.seconds.end();
        // A row needs all four times, so a size is skipped when a filter left out one of its runs.
        if (ours != end && baseline != end && fftw != end && bare != end)
            std::printf("  %8d points: %9.1f us / %9.1f us = %.2f   (SSE2 only %.1f us = %.2f; FFTW's transform "
                        "alone %.1f us)\n",
                        n, ours->second * 1e6, fftw->second * 1e6, ours->second / fftw->second,
                        baseline->second * 1e6, baseline->second / fftw->second, bare->second * 1e6);
    }
    std::printf("Wavelet forward + inverse, samples per second:\n");
    for (const auto& [name, seconds] : reporter.seconds) {
        int n = 0, wavelet = 0;
        // Two converted numbers mean the name belongs to the wavelet benchmark:
        // "BM_WaveletForwardInverse/16384/11" gives n = 16384 and wavelet = 11. Other names fail
        // at the literal text.
        if (std::sscanf(name.c_str(), "BM_WaveletForwardInverse/%d/%d", &n, &wavelet) == 2)
            std::printf("  %8d samples, %-15s %8.1f M\n", n, WaveletNames[wavelet], n / seconds / 1e6);
    }
    std::printf("MeasureSpeed: %d spectra of 32768 points in one second\n", CFFTCalc().MeasureSpeed());
    return 0;
}
