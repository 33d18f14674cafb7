#pragma once
// The PCM format record that travels between the document, the engine, the view and the file
// routines; stored in files as 18 little-endian bytes (the extra size written as held).
#include <cstdint>

namespace platform {

constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    uint16_t wFormatTag = WAVE_FORMAT_PCM;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

constexpr int kWaveFormatBytes = 18;

// The 18 bytes as a file holds them, and back.
void PackWaveFormat(const WAVEFORMATEX& f, uint8_t out[kWaveFormatBytes]);
WAVEFORMATEX UnpackWaveFormat(const uint8_t in[kWaveFormatBytes]);

// A PCM format with the derived fields filled in.
WAVEFORMATEX MakePcmFormat(uint32_t rate, uint16_t bits, uint16_t channels);

} // namespace platform

using platform::WAVEFORMATEX;
using platform::WAVE_FORMAT_PCM;
