/*
 * Converts the format record to and from its 18 stored bytes and builds PCM records. Each field is
 * moved on its own, byte by byte, so neither the host's byte order nor the padding that follows
 * cbSize in memory reaches the stored form.
 */
#include "platform/wave/WaveFormat.h"

namespace platform {

static void Put16(uint8_t* p, uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
static void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF; }
static uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened to unsigned first, because shifting a value of 0x80 or more by 24 would
// overflow a signed int.
static uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

void PackWaveFormat(const WAVEFORMATEX& f, uint8_t out[kWaveFormatBytes])
{
    Put16(out + 0, f.wFormatTag);
    Put16(out + 2, f.nChannels);
    Put32(out + 4, f.nSamplesPerSec);
    Put32(out + 8, f.nAvgBytesPerSec);
    Put16(out + 12, f.nBlockAlign);
    Put16(out + 14, f.wBitsPerSample);
    Put16(out + 16, f.cbSize);
}

WAVEFORMATEX UnpackWaveFormat(const uint8_t in[kWaveFormatBytes])
{
    WAVEFORMATEX f;
    f.wFormatTag = Get16(in + 0);
    f.nChannels = Get16(in + 2);
    f.nSamplesPerSec = Get32(in + 4);
    f.nAvgBytesPerSec = Get32(in + 8);
    f.nBlockAlign = Get16(in + 12);
    f.wBitsPerSample = Get16(in + 14);
    f.cbSize = Get16(in + 16);
    return f;
}

WAVEFORMATEX MakePcmFormat(uint32_t rate, uint16_t bits, uint16_t channels)
{
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // Set before nAvgBytesPerSec, which is computed from it: 44100 Hz, 16 bits, 2 channels give 4
    // bytes a block and 176400 bytes a second.
    f.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}

} // namespace platform
