#pragma once
// Interleaved PCM bytes to per-channel float arrays in percent of full scale and back. Only
// nChannels, wBitsPerSample and nBlockAlign of the format are read; 1 or 2 channels of 8-bit
// unsigned, 16-bit or 24-bit little-endian samples are handled, anything else converts nothing.
#include <array>
#include <cstdint>

#include "platform/wave/WaveFormat.h"

// Percent of full scale per PCM step, as single-precision numbers.
constexpr float kScale8 = 1.28f;
constexpr float kScale16 = 327.68f;
constexpr float kScale24 = 83886.08f;

// Converts the whole frames of byteCount bytes; keepMean 0 removes each channel's mean.
// Both arrays must hold the frame count, also for mono. Returns the frames converted.
int PcmToFloat(WAVEFORMATEX format, const uint8_t* bytes, int byteCount, float* channel1, float* channel2, int keepMean);

// Scales, truncates toward zero and wraps (no clipping). Returns the bytes written.
int FloatToPcm(WAVEFORMATEX format, int frameCount, const float* channel1, const float* channel2, uint8_t* out);
// Rounds to the nearest step and clips at full scale: the file jobs write their results with it,
// so that a sample given back unchanged stays the same and a raised one never wraps to the
// opposite sign. Returns the bytes written.
int FloatToPcmClipped(WAVEFORMATEX format, int frameCount, const float* channel1, const float* channel2, uint8_t* out);
int FloatToPcmValue(WAVEFORMATEX format, const float* channel1, const float* channel2, int frameCount, uint8_t* out);

int Read24BitSample(const uint8_t* bytes);
std::array<uint8_t, 3> Pack24BitSample(int value);

// The value rounded toward zero to a multiple of nBlockAlign; unchanged when that is 0.
int64_t AlignToBlock(const WAVEFORMATEX& format, int64_t value);
