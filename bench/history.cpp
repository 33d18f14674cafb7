// The two history displays in a 1600 x 800 window picture with 1000 lines or columns: one live
// block painted (the 3-D picture with frequency across scrolls and draws a filled line in front;
// the full chart scrolls and fills one column), and a redraw from the file of 100 lines of the 3-D
// picture with hidden lines (101 windows analysed and drawn). Each time is also given as a ratio
// to one plain copy of the picture measured in the same run; the goal for a live block is at most
// 8 copies.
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

struct Variant {
    const char* name;
    int mode, spector;
};
constexpr Variant kVariants[] = {
    {"3d_live_log", 3, 0},
    {"3d_live_twelfth_octave", 3, 3},
    {"chart_live_log", 4, 0},
    {"chart_live_twelfth_octave", 4, 3},
};

std::vector<uint8_t> MakeBlock(int frames, int offset)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(frames) * 4);
    uint32_t seed = 12345 + offset;
    for (int i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<int>(seed >> 20) - 2048;
        const double t = i + offset;
        const int16_t s[2] = {static_cast<int16_t>(12000 * std::sin(t * (0.01 + t * 1e-8)) + noise),
                              static_cast<int16_t>(9000 * std::sin(t * 0.0456) + noise)};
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
        graph->AutoFlag = 0;
        graph->FFTMemFlag = 1;
        graph->n3DDirection = 1;
        graph->ResetPeakHold();
        picture.Resize(kWidth, kHeight, 0);
        graph->WindowDC = picture.GetDC();
        graph->DrawRequest.client = GraphRectangle{0, kWidth, 0, kHeight};
        graph->SetGraphRect(0, 0, kWidth, kHeight);
    }
    // One block as the draw step handles it.
    void Paint()
    {
        ++graph->BlockCount;
        ++graph->ChartBlockCount;
        graph->PaintBlock();
    }
};

Scene& TheScene()
{
    static Scene* scene = new Scene;
    return *scene;
}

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

void Counters(benchmark::State& state, double reference, double perIteration)
{
    state.counters["ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3 / perIteration,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_picture_copy"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * reference / perIteration,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LiveBlock(benchmark::State& state)
{
    const Variant& v = kVariants[state.range(0)];
    const int frames = static_cast<int>(state.range(1));
    Scene& s = TheScene();
    CDraw3DWave& g = *s.graph;
    g.DisplayMode = v.mode;
    g.Spector = v.spector;
    g.FromFile = 0;
    g.n3DFreqTime2 = g.n3DMapTime = 1000;
    g.bRelayout3D = g.bRelayoutChart = 1;
    g.BlockCount = 0;
    g.ChartBlockCount = 0;
    g.UpdateBinRange();
    std::vector<uint8_t> block = MakeBlock(frames, 0);
    g.Analyze(block.data(), static_cast<int>(block.size()));
    g.Analysed = 1;
    // A full picture: the chart past its 1000 columns, the 3-D picture laid out.
    for (int k = 0; k < (v.mode == 4 ? 1001 : 1); ++k)
        s.Paint();
    const double reference = PictureCopySeconds();
    for (auto _ : state)
        s.Paint();
    state.SetLabel(v.name);
    Counters(state, reference, 1);
}

void BM_FileRedraw3DHiddenLines(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    Scene& s = TheScene();
    CDraw3DWave& g = *s.graph;
    g.DisplayMode = 3;
    g.Spector = 0;
    g.FromFile = 1;
    g.n3DFreqTime2 = 100;
    std::vector<std::vector<uint8_t>> windows;
    for (int k = 0; k <= 100; ++k)
        windows.push_back(MakeBlock(frames, (100 - k) * frames / 2));
    const double reference = PictureCopySeconds();
    for (auto _ : state) {
        g.bRelayout3D = 1;
        g.BlockCount = 0;
        for (const auto& w : windows) {
            g.Analyze(w.data(), static_cast<int>(w.size()));
            g.Analysed = 1;
            s.Paint();
        }
    }
    state.SetLabel("101 windows analysed and drawn");
    Counters(state, reference, 1);
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int v = 0; v < static_cast<int>(std::size(kVariants)); ++v)
        for (int n : {8192, 32768})
            b->Args({v, n});
}

} // namespace

BENCHMARK(BM_LiveBlock)->Apply(Arguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileRedraw3DHiddenLines)->Arg(8192)->Arg(32768)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
