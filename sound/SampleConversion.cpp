#include "sound/SampleConversion.h"

namespace {

bool Supported(const WAVEFORMATEX& f)
{
    return (f.nChannels == 1 || f.nChannels == 2) && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16 || f.wBitsPerSample == 24);
}

// Truncation toward zero, then the low bits of the sample size. A product beyond the int range
// (or no number) gives the processor's "integer indefinite", as the conversion instruction does,
// instead of undefined behaviour.
inline int32_t Truncate(float v)
{
    constexpr float kLimit = 2147483520.0f;   // the largest float below 2^31
    return (v > -kLimit && v < kLimit) ? static_cast<int32_t>(v) : INT32_MIN;
}

template <int Bits>
inline void Store(float v, uint8_t* out)
{
    if constexpr (Bits == 8) {
        out[0] = static_cast<uint8_t>(static_cast<uint32_t>(Truncate(v * kScale8)) + 128u);
    } else if constexpr (Bits == 16) {
        auto s = static_cast<uint32_t>(Truncate(v * kScale16));
        out[0] = static_cast<uint8_t>(s);
        out[1] = static_cast<uint8_t>(s >> 8);
    } else {
        auto s = static_cast<uint32_t>(Truncate(v * kScale24));
        out[0] = static_cast<uint8_t>(s);
        out[1] = static_cast<uint8_t>(s >> 8);
        out[2] = static_cast<uint8_t>(s >> 16);
    }
}

template <int Bits, bool Stereo>
int ToPcm(int frames, const float* channel1, const float* channel2, uint8_t* out)
{
    constexpr int kSampleBytes = Bits / 8;
    constexpr int kFrameBytes = kSampleBytes * (Stereo ? 2 : 1);
    for (int i = 0; i < frames; ++i) {
        Store<Bits>(channel1[i], out + i * kFrameBytes);
        if constexpr (Stereo)
            Store<Bits>(channel2[i], out + i * kFrameBytes + kSampleBytes);
    }
    return frames * kFrameBytes;
}

template <int Bits>
inline float Sample(const uint8_t* p)
{
    if constexpr (Bits == 8)
        return static_cast<float>(p[0] - 128) / kScale8;
    else if constexpr (Bits == 16)
        return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) / kScale16;
    else
        return static_cast<float>(Read24BitSample(p)) / kScale24;
}

template <int Bits, bool Stereo>
void ToFloat(const uint8_t* bytes, int frames, float* channel1, float* channel2)
{
    constexpr int kSampleBytes = Bits / 8;
    constexpr int kFrameBytes = kSampleBytes * (Stereo ? 2 : 1);
    for (int i = 0; i < frames; ++i) {
        channel1[i] = Sample<Bits>(bytes + i * kFrameBytes);
        if constexpr (Stereo)
            channel2[i] = Sample<Bits>(bytes + i * kFrameBytes + kSampleBytes);
    }
}

void RemoveMean(float* x, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    float mean = sum / static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        x[i] -= mean;
}

} // namespace

int Read24BitSample(const uint8_t* b)
{
    int v = b[0] | (b[1] << 8) | (b[2] << 16);
    return (v & 0x800000) ? v - 0x1000000 : v;
}

std::array<uint8_t, 3> Pack24BitSample(int value)
{
    auto u = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16)};
}

int PcmToFloat(WAVEFORMATEX format, const uint8_t* bytes, int byteCount, float* channel1, float* channel2, int keepMean)
{
    if (!Supported(format) || byteCount <= 0)
        return 0;
    const int bits = format.wBitsPerSample;
    const int sampleBytes = bits / 8;
    const bool stereo = format.nChannels == 2;
    const int frameBytes = sampleBytes * format.nChannels;
    const int frames = byteCount / frameBytes;
    switch (bits * 2 + stereo) {
    case 16: ToFloat<8, false>(bytes, frames, channel1, channel2); break;
    case 17: ToFloat<8, true>(bytes, frames, channel1, channel2); break;
    case 32: ToFloat<16, false>(bytes, frames, channel1, channel2); break;
    case 33: ToFloat<16, true>(bytes, frames, channel1, channel2); break;
    case 48: ToFloat<24, false>(bytes, frames, channel1, channel2); break;
    default: ToFloat<24, true>(bytes, frames, channel1, channel2); break;
    }
    if (!keepMean && frames > 0) {
        RemoveMean(channel1, frames);
        if (stereo)
            RemoveMean(channel2, frames);
    }
    return frames;
}

int FloatToPcm(WAVEFORMATEX format, int frameCount, const float* channel1, const float* channel2, uint8_t* out)
{
    if (!Supported(format) || frameCount <= 0)
        return 0;
    const bool stereo = format.nChannels == 2;
    switch (format.wBitsPerSample * 2 + stereo) {
    case 16: return ToPcm<8, false>(frameCount, channel1, channel2, out);
    case 17: return ToPcm<8, true>(frameCount, channel1, channel2, out);
    case 32: return ToPcm<16, false>(frameCount, channel1, channel2, out);
    case 33: return ToPcm<16, true>(frameCount, channel1, channel2, out);
    case 48: return ToPcm<24, false>(frameCount, channel1, channel2, out);
    default: return ToPcm<24, true>(frameCount, channel1, channel2, out);
    }
}

int FloatToPcmValue(WAVEFORMATEX format, const float* channel1, const float* channel2, int frameCount, uint8_t* out)
{
    return FloatToPcm(format, frameCount, channel1, channel2, out);
}

int64_t AlignToBlock(const WAVEFORMATEX& format, int64_t value)
{
    if (format.nBlockAlign == 0)
        return value;
    return value - value % format.nBlockAlign;
}
