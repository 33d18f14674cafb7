// The whole per-block analysis of one stereo block in each display mode, against the bare FFT of
// the same length measured in the same run. The analysis of a spectrum-based mode runs two FFTs
// (one per channel), so its ratio is taken to twice the bare FFT; the goal is at most 1.3 at 32768
// frames.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "display/CDraw3DWave.h"
#include "transforms/CFFTCalc.h"
#include "platform/profile/Profile.h"
#include "platform/wave/WaveFormat.h"
#include "sound/SampleConversion.h"

namespace {

constexpr int kSizes[] = {4096, 32768, 1 << 21};
const char* const kModeNames[] = {"waveform", "spectrum", "wavelet", "3d", "chart"};

// A stereo 16-bit block of two tones and a little noise.
std::vector<uint8_t> MakeBlock(int frames)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 4);
    uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<int>(seed >> 20) - 2048;
        const double l = 12000 * std::sin(i * 0.0123) + noise;
        const double r = 9000 * std::sin(i * 0.0456) + noise;
        const int16_t s[2] = {static_cast<int16_t>(l), static_cast<int16_t>(r)};
        std::memcpy(&bytes[static_cast<size_t>(i) * 4], s, 4);
    }
    return bytes;
}

CDraw3DWave& Graph()
{
    static CDraw3DWave* graph = [] {
        platform::Profile::Instance().SetFile("");
        auto* g = new CDraw3DWave;
        g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
        // Every per-block step on: hold, average, automatic ranges.
        g->HoldFlag = 1;
        g->bAverage = 1;
        g->AutoFlag = 1;
        g->WaveAutoScaleFlg = 1;
        g->bAutoWaveletScaleFlg = 1;
        g->BlockCount = 1;
        g->ResetPeakHold();
        return g;
    }();
    return *graph;
}

void BM_BareFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const auto block = MakeBlock(n);
    std::vector<float> input(n), scratch(n), values(n);
    PcmToFloat(platform::MakePcmFormat(44100, 16, 2), block.data(), static_cast<int>(block.size()), input.data(),
               scratch.data(), 0);
    CFFTCalc fft;
    for (auto _ : state) {
        std::memcpy(values.data(), input.data(), n * sizeof(float));
        benchmark::DoNotOptimize(fft.Spectrum(values.data(), n, Graph().WinFunc, Graph().Zero, 1));
        benchmark::ClobberMemory();
    }
}

void BM_Analyze(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const auto block = MakeBlock(n);
    CDraw3DWave& g = Graph();
    g.DisplayMode = mode;
    g.Channel1Shown = g.Channel2Shown = 1;
    g.Analyze(block.data(), static_cast<int>(block.size()));   // tables and ranges settle
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.Analyze(block.data(), static_cast<int>(block.size())));
        benchmark::ClobberMemory();
    }
    state.SetLabel(kModeNames[mode]);
}

// Keeps the shortest time per iteration of each benchmark's repetitions (the one least disturbed by
// other work on the machine), for the ratio table after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                const double ms = r.GetAdjustedRealTime() / 1e6;   // time unit ns
                auto [it, fresh] = times.emplace(r.run_name.function_name + "/" + r.run_name.args, ms);
                if (!fresh && ms < it->second)
                    it->second = ms;
            }
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(BM_BareFFT)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kNanosecond)->Repetitions(3);
BENCHMARK(BM_Analyze)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {kSizes[0], kSizes[1], kSizes[2]}})
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nAnalysis of one stereo block, ms per block, and ratio to two bare FFTs of the same length\n");
    std::printf("%-10s %9s %12s %12s %10s\n", "mode", "frames", "analysis", "2 x FFT", "ratio");
    for (int n : kSizes) {
        const auto fft = reporter.times.find("BM_BareFFT/" + std::to_string(n));
        if (fft == reporter.times.end())
            continue;
        for (int mode = 0; mode < 5; ++mode) {
            const auto a = reporter.times.find("BM_Analyze/" + std::to_string(mode) + "/" + std::to_string(n));
            if (a == reporter.times.end())
                continue;
            std::printf("%-10s %9d %12.3f %12.3f %10.3f\n", kModeNames[mode], n, a->second, 2 * fft->second,
                        a->second / (2 * fft->second));
        }
    }
    benchmark::Shutdown();
    return 0;
}
