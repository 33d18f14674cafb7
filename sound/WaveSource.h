#pragma once
// The WAVE file a file job reads: its path and, as its header gave them, the format, where the
// samples start and how many bytes they take. Jobs work in the format of the file they process.
#include <cstdint>
#include <string>

#include "platform/wave/WaveFormat.h"

struct WaveSource {
    std::string path;
    WAVEFORMATEX format;
    int64_t dataOffset = 0;
    int64_t dataLength = 0;
};
