/*
 * Converts between interleaved PCM of 8, 16 or 24 bits, low byte first, and one float array per
 * channel. The entry points answer other formats with 0, then choose a template instance once per
 * call from bit depth and channel count, so the sample loops carry no format tests. Reading can
 * also remove each channel's mean; writing either truncates and keeps the low bits, or rounds and
 * limits to the sample range.
 */
#include "sound/SampleConversion.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The switches below rely on this test: their default branch treats whatever is not listed as
// 24-bit stereo. It also keeps a zero channel count out of the frame size division.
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
        // 8-bit PCM is unsigned with its zero at 128. Only the low 8 bits are kept, so values out
        // of range wrap: a truncated 130 gives 258 and is stored as 2.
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

// Unlike Store, rounds to the nearest step and stops at the ends of the range instead of wrapping.
template <int Bits>
inline void StoreClipped(float v, uint8_t* out)
{
    constexpr float kScale = Bits == 8 ? kScale8 : Bits == 16 ? kScale16 : kScale24;
    constexpr int32_t kMax = (1 << (Bits - 1)) - 1;
    constexpr int32_t kMin = -(1 << (Bits - 1));
    // Limits are tested on the float, before lrint, so that huge products and infinities do not
    // reach the integer conversion. Even the 24-bit limits are exact as floats.
    const float x = v * kScale;
    // NaN fails both tests and becomes 0.
    int32_t s = x >= static_cast<float>(kMax) ? kMax : x <= static_cast<float>(kMin) ? kMin
              : (x == x ? static_cast<int32_t>(std::lrint(x)) : 0);
    if constexpr (Bits == 8) {
        // After limiting, s lies in -128 to 127, so the sum fits 0 to 255.
        out[0] = static_cast<uint8_t>(s + 128);
    } else if constexpr (Bits == 16) {
        out[0] = static_cast<uint8_t>(s);
        out[1] = static_cast<uint8_t>(static_cast<uint32_t>(s) >> 8);
    } else {
        const auto u = static_cast<uint32_t>(s);
        out[0] = static_cast<uint8_t>(u);
        out[1] = static_cast<uint8_t>(u >> 8);
        out[2] = static_cast<uint8_t>(u >> 16);
    }
}

// Writes channel 1 before channel 2 within each frame and returns the bytes written: 100 frames of
// 24-bit stereo give 600. The mono instances do not read channel2.
template <int Bits, bool Stereo>
int ToPcmClipped(int frames, const float* channel1, const float* channel2, uint8_t* out)
{
    constexpr int kSampleBytes = Bits / 8;
    constexpr int kFrameBytes = kSampleBytes * (Stereo ? 2 : 1);
    for (int i = 0; i < frames; ++i) {
        StoreClipped<Bits>(channel1[i], out + i * kFrameBytes);
        if constexpr (Stereo)
            StoreClipped<Bits>(channel2[i], out + i * kFrameBytes + kSampleBytes);
    }
    return frames * kFrameBytes;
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
    // Moves the midpoint 128 to 0 before scaling, so bytes 0 to 255 become -128 to 127 steps.
    if constexpr (Bits == 8)
        return static_cast<float>(p[0] - 128) / kScale8;
    else if constexpr (Bits == 16)
        return static_cast<float>(static_cast<int16_t>(p[0] | (p[1] << 8))) / kScale16;
    else
        return static_cast<float>(Read24BitSample(p)) / kScale24;
}

// 16-bit samples eight at a time: the same conversion and division as Sample, lane by lane.
// Returns the frames done.
template <bool Stereo>
int ToFloat16Vector(const uint8_t* bytes, int frames, float* channel1, float* channel2)
{
    // Without SSE2 this stays 0 and the scalar loop in ToFloat does all the frames.
    int i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(kScale16);
    // Pairing v with itself puts each 16-bit sample in the upper half of a 32-bit lane; the
    // arithmetic shift then brings it down with its sign.
    auto widen = [](__m128i v, bool high) {
        return _mm_cvtepi32_ps(_mm_srai_epi32(high ? _mm_unpackhi_epi16(v, v) : _mm_unpacklo_epi16(v, v), 16));
    };
    constexpr int kStep = Stereo ? 4 : 8;
    // Runs only while a full 16-byte register of frames remains, so it does not read or write past
    // the end: 10 mono frames take one step and leave 2 to the caller.
    for (; i + kStep <= frames; i += kStep) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i * (Stereo ? 4 : 2)));
        const __m128 a = widen(v, false), b = widen(v, true);
        if constexpr (Stereo) {   // a: L0 R0 L1 R1, b: L2 R2 L3 R3
            // Takes lanes 0 and 2 of a, then of b, giving L0 L1 L2 L3; the next line takes the odd
            // lanes for the right channel.
            _mm_storeu_ps(channel1 + i, _mm_div_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)), scale));
            _mm_storeu_ps(channel2 + i, _mm_div_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)), scale));
        } else {
            _mm_storeu_ps(channel1 + i, _mm_div_ps(a, scale));
            _mm_storeu_ps(channel1 + i + 4, _mm_div_ps(b, scale));
        }
    }
#else
    (void)bytes;
    (void)frames;
    (void)channel1;
    (void)channel2;
#endif
    return i;
}

template <int Bits, bool Stereo>
void ToFloat(const uint8_t* bytes, int frames, float* channel1, float* channel2)
{
    constexpr int kSampleBytes = Bits / 8;
    constexpr int kFrameBytes = kSampleBytes * (Stereo ? 2 : 1);
    int i = 0;
    if constexpr (Bits == 16)
        i = ToFloat16Vector<Stereo>(bytes, frames, channel1, channel2);
    // Continues where the vector loop stopped; for 8 and 24 bits it starts at frame 0.
    for (; i < frames; ++i) {
        channel1[i] = Sample<Bits>(bytes + i * kFrameBytes);
        if constexpr (Stereo)
            channel2[i] = Sample<Bits>(bytes + i * kFrameBytes + kSampleBytes);
    }
}

// n must be above 0, since the sum is divided by it. The sum is a float built in sample order, so
// another order or type may change the low bits of the results.
void RemoveMean(float* x, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    float mean = sum / static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        x[i] -= mean;
}

// Both channels' means in one pass: each sum still adds its channel's values in sample order, but
// the two chains of additions run side by side.
void RemoveMeans(float* x, float* y, int n)
{
    float sx = 0.0f, sy = 0.0f;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    const float mx = sx / static_cast<float>(n);
    const float my = sy / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        x[i] -= mx;
        y[i] -= my;
    }
}

} // namespace

int Read24BitSample(const uint8_t* b)
{
    int v = b[0] | (b[1] << 8) | (b[2] << 16);
    // Bit 23 is the sign: FF FF FF reads as 16777215, and subtracting 16777216 gives -1.
    return (v & 0x800000) ? v - 0x1000000 : v;
}

std::array<uint8_t, 3> Pack24BitSample(int value)
{
    // Keeps the low 24 bits, so -1 becomes FF FF FF and larger values wrap.
    auto u = static_cast<uint32_t>(value);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16)};
}

// Returns the frames converted. The mean is that of this call's frames alone, so data converted in
// blocks loses a separate mean per block unless keepMean is non-zero.
int PcmToFloat(WAVEFORMATEX format, const uint8_t* bytes, int byteCount, float* channel1, float* channel2, int keepMean)
{
    if (!Supported(format) || byteCount <= 0)
        return 0;
    const int bits = format.wBitsPerSample;
    const int sampleBytes = bits / 8;
    const bool stereo = format.nChannels == 2;
    const int frameBytes = sampleBytes * format.nChannels;
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo give 2 frames and leave 2
    // bytes unread.
    const int frames = byteCount / frameBytes;
    // The key is twice the bit depth, plus 1 for stereo: 16-bit stereo is 33, and 49 is the one
    // value left for the default.
    switch (bits * 2 + stereo) {
    case 16: ToFloat<8, false>(bytes, frames, channel1, channel2); break;
    case 17: ToFloat<8, true>(bytes, frames, channel1, channel2); break;
    case 32: ToFloat<16, false>(bytes, frames, channel1, channel2); break;
    case 33: ToFloat<16, true>(bytes, frames, channel1, channel2); break;
    case 48: ToFloat<24, false>(bytes, frames, channel1, channel2); break;
    default: ToFloat<24, true>(bytes, frames, channel1, channel2); break;
    }
    // Fewer bytes than one frame give 0 frames, which must not reach the division by n.
    if (!keepMean && frames > 0) {
        if (stereo)
            RemoveMeans(channel1, channel2, frames);
        else
            RemoveMean(channel1, frames);
    }
    return frames;
}

// Returns bytes, not frames; out must have room for frameCount whole frames.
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

// Differs from FloatToPcm at the range ends and in rounding: a scaled 16-bit value of 32768 is
// stored as 32767 here, but wraps to -32768 there.
int FloatToPcmClipped(WAVEFORMATEX format, int frameCount, const float* channel1, const float* channel2, uint8_t* out)
{
    if (!Supported(format) || frameCount <= 0)
        return 0;
    const bool stereo = format.nChannels == 2;
    switch (format.wBitsPerSample * 2 + stereo) {
    case 16: return ToPcmClipped<8, false>(frameCount, channel1, channel2, out);
    case 17: return ToPcmClipped<8, true>(frameCount, channel1, channel2, out);
    case 32: return ToPcmClipped<16, false>(frameCount, channel1, channel2, out);
    case 33: return ToPcmClipped<16, true>(frameCount, channel1, channel2, out);
    case 48: return ToPcmClipped<24, false>(frameCount, channel1, channel2, out);
    default: return ToPcmClipped<24, true>(frameCount, channel1, channel2, out);
    }
}

int FloatToPcmValue(WAVEFORMATEX format, const float* channel1, const float* channel2, int frameCount, uint8_t* out)
{
    // Only the argument order differs from FloatToPcm.
    return FloatToPcm(format, frameCount, channel1, channel2, out);
}

int64_t AlignToBlock(const WAVEFORMATEX& format, int64_t value)
{
    // A zero block size cannot be used as a divisor, so the value passes unchanged.
    if (format.nBlockAlign == 0)
        return value;
    // Rounds toward zero: with blocks of 4, 10 gives 8 and -10 gives -8.
    return value - value % format.nBlockAlign;
}
