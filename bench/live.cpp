// One live block end to end, as the refresh thread handles it while monitoring: the newest window
// copied out of the capture ring, analysed and painted into a 1600 x 800 window picture, for every
// display mode at 8192 and 32768 frames. The time per block is given with its ratio to one plain
// copy of the same picture measured in the same run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/view/CPexamonView.h"
#include "platform/profile/Profile.h"
#include "app/CPexamonApp.h"
#include "app/document/CPexamonDoc.h"
#include "sound/CVMemFile.h"
#include "sound/Levels.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 800;
constexpr int kBufferBytes = 2048;

struct Scene {
    CPexamonDoc* doc;
    CPexamonView* view;
    std::vector<uint8_t> input;
    size_t inputAt = 0;
    Scene()
    {
        platform::Profile::Instance().SetFile("");
        DbReference = 100.0;
        doc = new CPexamonDoc;
        view = new CPexamonView;
        view->SetDocument(doc);
        view->OnInitialUpdate();
        view->AttachSurfaces();
        view->OnSize(kWidth, kHeight);
        CWaveWnd& w = doc->m_Wave;
        w.m_WaveFormat = platform::MakePcmFormat(44100, 16, 2);
        w.m_Ring.Allocate();
        // Ten seconds of two tones in noise, fed to the ring a device buffer at a time.
        const int frames = 441000;
        input.resize(static_cast<size_t>(frames) * 4);
        uint32_t seed = 12345;
        for (int i = 0; i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<int>(seed >> 20) - 2048;
            const int16_t s[2] = {static_cast<int16_t>(12000 * std::sin(i * 0.0123) + noise),
                                  static_cast<int16_t>(9000 * std::sin(i * 0.0456) + noise)};
            std::memcpy(&input[static_cast<size_t>(i) * 4], s, 4);
        }
        while (w.m_RingWritePos < (1 << 21) * 4)
            Feed();
        w.m_Monitoring = 1;
    }
    void Feed()
    {
        CWaveWnd& w = doc->m_Wave;
        if (inputAt + kBufferBytes > input.size())
            inputAt = 0;
        StoreInRing(w.m_Ring, w.m_RingWritePos, w.m_Wrapped, input.data() + inputAt, kBufferBytes);
        inputAt += kBufferBytes;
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

const char* const kModeNames[] = {"waveform", "spectrum", "wavelet", "3d_spectrum", "chart"};

void BM_LiveBlock(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    Scene& s = TheScene();
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        s.view->DisplayMode = mode;
        s.view->m_graph.DisplayMode = mode;
        s.doc->m_Wave.m_WindowBytes = frames * 4;
        s.view->m_graph.bRelayout3D = s.view->m_graph.bRelayoutChart = 1;
    }
    // The first blocks of a mode lay its picture out.
    for (int i = 0; i < 3; ++i) {
        s.Feed();
        CPexamonApp::UpdateDisplay();
    }
    const double reference = PictureCopySeconds();
    for (auto _ : state) {
        s.Feed();
        CPexamonApp::UpdateDisplay();
    }
    state.SetLabel(kModeNames[mode]);
    state.counters["ms_per_block"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_picture_copy"] = benchmark::Counter(static_cast<double>(state.iterations()) * reference,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Arguments(benchmark::internal::Benchmark* b)
{
    for (int mode = 0; mode < 5; ++mode)
        for (int n : {8192, 32768})
            b->Args({mode, n});
}

} // namespace

BENCHMARK(BM_LiveBlock)->Apply(Arguments)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
