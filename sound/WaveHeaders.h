#pragma once
// The three headers the program writes in front of PCM samples. The two 82-byte headers have the
// same length, so a recording's provisional RIFF header can be rewritten in place by either.
#include <cstdint>

#include "platform/files/File.h"
#include "platform/wave/WaveFormat.h"

// RiffWaveHeader and Rf64WaveHeader: samples start at 82.
constexpr int kWaveHeaderBytes = 82;
// ShortWaveHeader of a shown-range copy: samples start at 46.
constexpr int kShortWaveHeaderBytes = 46;
// A file whose header and data reach this many bytes no longer fits RIFF's 32-bit sizes.
constexpr int64_t kRf64FileBytes = 0xFFFFFFFFll;

inline bool NeedsRf64Header(int64_t fileBytes) { return fileBytes >= kRf64FileBytes; }

// Each writes its header at the file's current position; false when not all of it was written.
bool WriteRiffHeader(platform::File& file, const WAVEFORMATEX& format, uint32_t dataBytes);
bool WriteRf64Header(platform::File& file, const WAVEFORMATEX& format, uint64_t dataBytes);
bool WriteShortWaveHeader(platform::File& file, const WAVEFORMATEX& format, uint32_t dataBytes);
