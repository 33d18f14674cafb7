// Sample conversion of the largest displayed block (2^21 stereo frames) at each sample size,
// against copying the same number of float bytes in the same run: the copy is the floor that a
// one-pass conversion cannot beat, so the ratio says how much the conversion costs beyond
// touching the memory.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/wave/WaveFormat.h"
#include "sound/SampleConversion.h"

namespace {

constexpr int kFrames = 1 << 21;
// Only the table in main reads this list. It has to follow the arguments registered with
// BENCHMARK, since a size that was not timed gets no row.
const int kBits[] = {8, 16, 24};

// Fills one stereo block from a generator with a fixed start value, so repeated runs convert the
// same samples. At 24 bits that is 2097152 * 2 * 3 = 12582912 bytes, which still fits the int
// passed to the conversion.
std::vector<uint8_t> MakeBytes(int bits)
{
    std::vector<uint8_t> b(static_cast<size_t>(kFrames) * 2 * (bits / 8));
    uint32_t x = 12345;
    for (auto& v : b) {
        x = x * 1664525u + 1013904223u;
        // The highest byte is taken because the low bits of such a generator repeat quickly:
        // multiplier and increment are both odd, so the lowest bit of x just alternates.
        v = static_cast<uint8_t>(x >> 24);
    }
    return b;
}

void BM_CopyFloats(benchmark::State& state)
{
    // Both buffers are written here, before the timed loop, so the first touch of their pages is
    // not counted.
    std::vector<float> from(static_cast<size_t>(kFrames) * 2, 1.0f), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
        benchmark::ClobberMemory();
    }
}

void BM_PcmToFloat(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    const int keepMean = static_cast<int>(state.range(1));
    const auto bytes = MakeBytes(bits);
    std::vector<float> a(kFrames), b(kFrames);
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, static_cast<uint16_t>(bits), 2);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PcmToFloat(f, bytes.data(), static_cast<int>(bytes.size()), a.data(), b.data(), keepMean));
        benchmark::ClobberMemory();
    }
}

void BM_FloatToPcm(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    const auto bytes = MakeBytes(bits);
    std::vector<float> a(kFrames), b(kFrames);
    std::vector<uint8_t> out(bytes.size());
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, static_cast<uint16_t>(bits), 2);
    // Makes the float input outside the timed loop, from PCM of the same sample size, so that only
    // the way back is measured.
    PcmToFloat(f, bytes.data(), static_cast<int>(bytes.size()), a.data(), b.data(), 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToPcm(f, kFrames, a.data(), b.data(), out.data()));
        benchmark::ClobberMemory();
    }
}

// Keeps the shortest time of each benchmark's repetitions for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the library also reports aggregates such as mean and median; only the
        // single iteration runs may count for the minimum.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                // The adjusted time comes in the unit the benchmark was registered with, so this
                // gives milliseconds only while the registrations say kNanosecond: 2500000 ns
                // becomes 2.5.
                const double ms = r.GetAdjustedRealTime() / 1e6;
                // Built from function and arguments alone, as in BM_PcmToFloat/16/1, without the
                // repetition suffix of the full name, so that the keys in main match.
                std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
                auto [it, fresh] = times.emplace(name, ms);
                if (!fresh && ms < it->second)
                    it->second = ms;
            }
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(BM_CopyFloats)->Unit(benchmark::kNanosecond)->Repetitions(3);
BENCHMARK(BM_PcmToFloat)->ArgsProduct({{8, 16, 24}, {1, 0}})->Unit(benchmark::kNanosecond)->Repetitions(3);
BENCHMARK(BM_FloatToPcm)->DenseRange(8, 24, 8)->Unit(benchmark::kNanosecond)->Repetitions(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto copy = reporter.times.find("BM_CopyFloats");
    // A filter on the command line can leave the copy out; without its time there is no ratio and
    // the table is skipped.
    if (copy != reporter.times.end()) {
        std::printf("\n%d stereo frames, ms per block, and ratio to copying %d floats\n", kFrames, 2 * kFrames);
        std::printf("%-28s %10s %10s\n", "conversion", "ms", "ratio");
        std::printf("%-28s %10.3f %10.3f\n", "copy (reference)", copy->second, 1.0);
        for (int bits : kBits) {
            struct Row {
                std::string key, label;
            } rows[] = {
                {"BM_PcmToFloat/" + std::to_string(bits) + "/1", std::to_string(bits) + "-bit to float"},
                {"BM_PcmToFloat/" + std::to_string(bits) + "/0", std::to_string(bits) + "-bit to float, mean off"},
                {"BM_FloatToPcm/" + std::to_string(bits), "float to " + std::to_string(bits) + "-bit"},
            };
            for (const Row& r : rows) {
                const auto t = reporter.times.find(r.key);
                if (t != reporter.times.end())
                    std::printf("%-28s %10.3f %10.3f\n", r.label.c_str(), t->second, t->second / copy->second);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
