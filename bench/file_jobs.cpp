// The file jobs on a 10-minute 44.1 kHz 16-bit stereo file, each beside sox doing a comparable
// pass over the same file in the same run: the wavelet filter against sox's sinc filter, the
// split at three markers against sox's trim into pieces, blank detection against sox's silence
// detector, and the shown-range copy of the whole data against sox's plain copy.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "display/CDraw3DWave.h"
#include "display/RangeFile.h"
#include "platform/files/File.h"
#include "platform/profile/Profile.h"
#include "sound/CWaveWnd.h"
#include "sound/WaveHeaders.h"

namespace {

constexpr int kRate = 44100;
// 44100 * 600 is 26,460,000 frames, and at 4 bytes a frame 105,840,000 bytes of data, which fits
// both the 32-bit header field and the int of a shown range. A much longer file would outgrow the
// int first.
constexpr int64_t kFrames = int64_t{kRate} * 600;

// Writes the input once and owns the folder that also takes the outputs of the jobs and of sox, so
// removing the folder clears them together.
struct Fixture {
    std::string folder, input;
    WaveSource source;
    Fixture()
    {
        folder = (std::filesystem::temp_directory_path() / "pexamon-bench-file-jobs").string();
        std::filesystem::create_directories(folder);
        input = folder + "/ten-minutes.wav";
        const WAVEFORMATEX f = platform::MakePcmFormat(kRate, 16, 2);
        platform::File out;
        out.Open(input, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate);
        // The header goes out first with its final data length, so the loop below has to write
        // exactly that much: 600 blocks of 176,400 bytes.
        WriteRiffHeader(out, f, static_cast<uint32_t>(kFrames * 4));
        // Music-like stretches of two tones and noise, with a second of silence every 30 seconds.
        std::vector<int16_t> block(2 * kRate);
        // A fixed seed gives the same noise, and so the same input, in every run.
        uint32_t x = 1;
        for (int64_t s = 0; s < kFrames / kRate; s++) {
            // Seconds 29, 59 and so on up to 599 are silent, 20 in all.
            const bool silent = s % 30 == 29;
            for (int i = 0; i < kRate; i++) {
                x = x * 1664525u + 1013904223u;
                // Time counts from the start of the file, not of the block, so the tones run on
                // without a phase jump between blocks.
                const double t = static_cast<double>(s * kRate + i) / kRate;
                // The conditional covers the whole sum, so a silent sample is exactly 0. The noise
                // spans -512 to 511, and the peak stays below 8000 + 3000 + 512 = 11512, inside 16
                // bits.
                const double v = silent ? 0 : 8000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 5000 * t) +
                                                   static_cast<int>(x >> 22) - 512;
                block[2 * i] = static_cast<int16_t>(v);
                block[2 * i + 1] = static_cast<int16_t>(-v / 2);
            }
            out.Write(block.data(), block.size() * 2);
        }
        source = WaveSource{input, f, kWaveHeaderBytes, kFrames * 4};
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    std::string Out(const std::string& name) const { return folder + "/" + name; }
};

// The first call writes the input file and later calls reuse it; the static is destroyed at
// program exit, which deletes the folder.
Fixture& Files()
{
    static Fixture f;
    return f;
}

// The arguments follow the input name, so they start with the output file, or -n for none, and
// then the effects. The time includes starting the shell and sox.
void Sox(benchmark::State& state, const std::string& args)
{
    const std::string cmd = "sox -q " + Files().input + " " + args;
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("sox failed");
}

void BM_FilterFile(benchmark::State& state)
{
    platform::Profile::Instance().SetFile("");
    CWaveWnd wave;
    for (double& g : wave.m_Level)
        g = 1.0;
    wave.m_Level[2] = 0.0;   // 11 .. 22 kHz off: every block goes through the transform
    wave.m_FilterWavelet = 14;
    for (auto _ : state)
        if (wave.FilterFile(Files().input, Files().Out("filtered.wav"), nullptr) != 1)
            state.SkipWithError("filter failed");
}
// 11025 Hz is a quarter of the sample rate; sinc with a leading minus keeps what lies below it,
// the counterpart of the band switched off above.
void BM_SoxSinc(benchmark::State& state) { Sox(state, Files().Out("sinc.wav") + " sinc -11025"); }

void BM_Split(benchmark::State& state)
{
    // The markers fall at 150, 300 and 450 seconds, giving four equal pieces like the 150-second
    // trims of sox.
    const int64_t markers[] = {kFrames / 4, kFrames / 2, 3 * kFrames / 4};
    for (auto _ : state)
        if (SplitAtMarkerFrames(Files().source, Files().Out("piece"), markers, 3, 0, nullptr) != 1)
            state.SkipWithError("split failed");
}
void BM_SoxTrim(benchmark::State& state) { Sox(state, Files().Out("trim.wav") + " trim 0 150 : newfile : restart"); }

void BM_DetectBlanks(benchmark::State& state)
{
    platform::Profile::Instance().SetFile("");
    // Static, so the repetitions share one object, built after the profile call of the first.
    static CDraw3DWave graph;
    for (auto _ : state)
        if (graph.DetectBlanks(Files().source, -60, 500, nullptr) != 1)
            state.SkipWithError("detection failed");
}
// The same limits in sox's terms, -60 dB and half a second; the one-second silences of the input
// exceed them. No output file is written.
void BM_SoxSilence(benchmark::State& state) { Sox(state, "-n silence 1 0.5 -60d -1 0.5 -60d"); }

void BM_CopyShownRange(benchmark::State& state)
{
    platform::Profile::Instance().SetFile("");
    CWaveWnd wave;
    wave.m_CurrentPath = Files().input;
    wave.m_WaveFormat = Files().source.format;
    wave.m_DataOffset = kWaveHeaderBytes;
    wave.m_DataLength = Files().source.dataLength;
    wave.m_Position = 0;
    wave.m_ShownRange = static_cast<int>(Files().source.dataLength);
    for (auto _ : state)
        if (wave.CopyShownRange(Files().Out("copy.wav")) != 1)
            state.SkipWithError("copy failed");
}
void BM_SoxCopy(benchmark::State& state) { Sox(state, Files().Out("soxcopy.wav")); }

// Prints as the console reporter does and keeps the shortest time of each benchmark for the table
// in main.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Repetitions also yield mean, median and deviation rows; only real iterations that did
        // not fail are kept.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                const double ms = r.GetAdjustedRealTime();   // in the benchmark's unit, ms
                // The key is the bare function name, without the suffixes for iterations and
                // repeats, so it matches the names in main. Times of 900, 850 and 870 leave 850.
                auto [it, fresh] = times.emplace(r.run_name.function_name, ms);
                if (!fresh && ms < it->second)
                    it->second = ms;
            }
    }
    std::map<std::string, double> times;
};

} // namespace

// Wall time is needed because sox works in a child process, whose CPU time is not counted here.
// The unit has to stay milliseconds in each registration, since the reporter stores bare numbers.
BENCHMARK(BM_FilterFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_SoxSinc)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_SoxTrim)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_DetectBlanks)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_SoxSilence)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_CopyShownRange)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_SoxCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names must equal the registered functions, or their row is silently left out.
    const struct {
        const char *job, *sox, *label;
    } pairs[] = {{"BM_FilterFile", "BM_SoxSinc", "wavelet filter / sox sinc"},
                 {"BM_Split", "BM_SoxTrim", "split at 3 markers / sox trim"},
                 {"BM_DetectBlanks", "BM_SoxSilence", "blank detection / sox silence"},
                 {"BM_CopyShownRange", "BM_SoxCopy", "shown-range copy / sox copy"}};
    std::printf("\n10 minutes of 44.1 kHz 16-bit stereo, best of 3, ms; ratio below 1: faster than sox\n");
    std::printf("%-32s %10s %10s %8s\n", "job / reference", "job", "sox", "ratio");
    for (const auto& p : pairs) {
        // A benchmark that was filtered out on the command line or failed in each repetition has
        // no entry, and its pair is then skipped.
        const auto a = reporter.times.find(p.job), b = reporter.times.find(p.sox);
        if (a != reporter.times.end() && b != reporter.times.end())
            std::printf("%-32s %10.1f %10.1f %8.3f\n", p.label, a->second, b->second, a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}
