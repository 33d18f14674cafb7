#pragma once
// 16-bit stereo PCM from two sample functions of the frame index (percent of full scale).
#include <algorithm>
#include <cmath>
#include <cstdint>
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

} // namespace testsupport
