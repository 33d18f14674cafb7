#pragma once
// 16-bit stereo PCM from two sample functions of the frame index (percent of full scale).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

template <typename F1, typename F2>
std::vector<uint8_t> Pcm16(int frames, F1 ch1, F2 ch2)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(frames) * 4);
    for (int i = 0; i < frames; ++i)
        for (double v : {ch1(i), ch2(i)}) {
            long s = std::clamp<long>(std::lround(v * 327.68), -32768, 32767);
            bytes.push_back(static_cast<uint8_t>(s & 0xFF));
            bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
        }
    return bytes;
}

// Where the first channel of 16-bit stereo PCM changes sign (a zero counts as positive), over
// `frames` frames from frame `from`: the frame indices counted from `from`.
inline std::vector<size_t> ZeroCrossings(const std::vector<uint8_t>& bytes, size_t from, size_t frames)
{
    std::vector<size_t> crossings;
    int16_t last = 0;
    for (size_t i = 0; i < frames; ++i) {
        int16_t v;
        std::memcpy(&v, bytes.data() + (from + i) * 4, 2);
        if (i > 0 && (last < 0) != (v < 0))
            crossings.push_back(i);
        last = v;
    }
    return crossings;
}

// Runs of silent frames (both samples zero) of 16-bit stereo PCM, at least `shortest` frames
// long, within `frames` frames from frame `from`: where each begins, counted from `from`, and how
// many frames it holds.
struct FrameRun {
    size_t at, frames;
};
inline std::vector<FrameRun> SilentRuns(const std::vector<uint8_t>& bytes, size_t from, size_t frames, size_t shortest)
{
    std::vector<FrameRun> runs;
    size_t run = 0;
    for (size_t i = 0; i <= frames; ++i) {
        uint32_t frame = 1;
        if (i < frames)
            std::memcpy(&frame, bytes.data() + (from + i) * 4, 4);
        if (frame == 0) {
            ++run;
            continue;
        }
        if (run >= shortest)
            runs.push_back({i - run, run});
        run = 0;
    }
    return runs;
}

} // namespace testsupport
