// Drawing one analysed stereo block into a 1600 x 800 window picture the way a live block is drawn,
// for the waveform, the spectrum curves on the linear and the logarithmic axis, the 1/12 octave bars and
// the wavelet rows, with peak hold on. The time per block
// is given with its ratio to a plain copy of the 1600 x 800 picture measured in the same run (the
// floor of any flat picture: it is cleared, drawn and copied once). The goal is every mode under
// 2 ms per block at 32768 frames, so that analysis and drawing keep up with the 10 ms poll.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "display/CDraw3DWave.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CWindowPicture.h"
#include "platform/profile/Profile.h"
#include "platform/wave/WaveFormat.h"
#include "sound/Levels.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 800;
constexpr int kSizes[] = {4096, 32768, 1 << 21};

struct Variant {
    const char* name;
    int mode, fftMem, spector;
};
constexpr Variant kVariants[] = {
    {"waveform", 0, 0, 0},
    {"spectrum_lines_linear", 1, 0, 0},
    {"spectrum_lines_log", 1, 1, 0},
    {"spectrum_twelfth_octave_bars", 1, 1, 3},
    {"wavelet", 2, 0, 0},
};

std::vector<uint8_t> MakeBlock(int frames)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 4);
    uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<int>(seed >> 20) - 2048;
        const int16_t s[2] = {static_cast<int16_t>(12000 * std::sin(i * 0.0123) + noise),
                              static_cast<int16_t>(9000 * std::sin(i * 0.0456) + noise)};
        std::memcpy(&bytes[static_cast<size_t>(i) * 4], s, 4);
    }
    return bytes;
}

struct Scene {
    CDraw3DWave* graph;
    CWindowPicture picture;
    Scene()
    {
        platform::Profile::Instance().SetFile("");
        DbReference = 100.0;
        graph = new CDraw3DWave;
        graph->DataFormat = platform::MakePcmFormat(44100, 16, 2);
        graph->HoldFlag = 1;
        graph->AutoFlag = 0;
        graph->ResetPeakHold();
        picture.Resize(kWidth, kHeight, 0);
        graph->WindowDC = picture.GetDC();
        graph->DrawRequest.client = GraphRectangle{0, kWidth, 0, kHeight};
        graph->SetGraphRect(0, 0, kWidth, kHeight);
    }
};

Scene& TheScene()
{
    static Scene* scene = new Scene;
    return *scene;
}

// Seconds for one plain copy of the picture's pixels, the best of a few.
double PictureCopySeconds()
{
    std::vector<uint32_t> a(static_cast<size_t>(kWidth) * kHeight, 1), b(a.size());
    double best = 1e9;
    for (int r = 0; r < 50; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void BM_DrawBlock(benchmark::State& state)
{
    const Variant& v = kVariants[state.range(0)];
    const int frames = static_cast<int>(state.range(1));
    Scene& s = TheScene();
    CDraw3DWave& g = *s.graph;
    g.DisplayMode = v.mode;
    g.FFTMemFlag = v.fftMem;
    g.Spector = v.spector;
    g.UpdateBinRange();
    std::vector<uint8_t> block = MakeBlock(frames);
    g.Analyze(block.data(), static_cast<int>(block.size()));
    g.Analysed = 1;
    const double reference = PictureCopySeconds();
    for (auto _ : state)
        benchmark::DoNotOptimize(g.PaintBlock());
    state.SetLabel(v.name);
    state.counters["ms_per_block"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_picture_copy"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * reference,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int v = 0; v < static_cast<int>(std::size(kVariants)); ++v)
        for (int n : kSizes)
            b->Args({v, n});
}

} // namespace

BENCHMARK(BM_DrawBlock)->Apply(Arguments)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
