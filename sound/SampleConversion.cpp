#include "sound/SampleConversion.h"

namespace {

bool Supported(const WAVEFORMATEX& f)
{
    return (f.nChannels == 1 || f.nChannels == 2) && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16 || f.wBitsPerSample == 24);
}

float Sample(const uint8_t* p, int bits)
{
    switch (bits) {
    case 8: return static_cast<float>(p[0] - 128) / kScale8;
    case 16: return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) / kScale16;
    default: return static_cast<float>(Read24BitSample(p)) / kScale24;
    }
}

// Truncation toward zero, then the low bits of the sample size. Values far beyond full scale
// (or not numbers) cannot be converted to an integer at all and give silence.
int64_t Truncate(float v)
{
    constexpr float kLimit = 9.0e18f;
    return (v > -kLimit && v < kLimit) ? static_cast<int64_t>(v) : 0;
}

void Store(float v, int bits, uint8_t* out)
{
    switch (bits) {
    case 8:
        out[0] = static_cast<uint8_t>(Truncate(v * kScale8) + 128);
        break;
    case 16: {
        auto s = static_cast<uint16_t>(Truncate(v * kScale16));
        out[0] = static_cast<uint8_t>(s);
        out[1] = static_cast<uint8_t>(s >> 8);
        break;
    }
    default: {
        auto b = Pack24BitSample(static_cast<int>(Truncate(v * kScale24) & 0xFFFFFF));
        out[0] = b[0];
        out[1] = b[1];
        out[2] = b[2];
        break;
    }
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
    const uint8_t* p = bytes;
    for (int i = 0; i < frames; ++i, p += frameBytes) {
        channel1[i] = Sample(p, bits);
        if (stereo)
            channel2[i] = Sample(p + sampleBytes, bits);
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
    const int bits = format.wBitsPerSample;
    const int sampleBytes = bits / 8;
    const bool stereo = format.nChannels == 2;
    uint8_t* p = out;
    for (int i = 0; i < frameCount; ++i) {
        Store(channel1[i], bits, p);
        p += sampleBytes;
        if (stereo) {
            Store(channel2[i], bits, p);
            p += sampleBytes;
        }
    }
    return static_cast<int>(p - out);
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
