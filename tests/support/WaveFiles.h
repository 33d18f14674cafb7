#pragma once
// Writing a WAVE file with the program's 82-byte header, and reading a file's bytes and chunks back.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/File.h"
#include "sound/WaveHeaders.h"
#include "sound/WaveSource.h"

namespace testsupport {

inline WaveSource WriteWave(const std::string& path, const WAVEFORMATEX& format, const std::vector<uint8_t>& data)
{
    platform::File f;
    f.Open(path, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate);
    WriteRiffHeader(f, format, static_cast<uint32_t>(data.size()));
    if (!data.empty())
        f.Write(data.data(), data.size());
    return WaveSource{path, format, kWaveHeaderBytes, static_cast<int64_t>(data.size())};
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline int16_t Sample16(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The data chunk's size as the file's header gives it, and where the samples start.
inline bool DataChunk(const std::string& path, uint32_t& size, uint64_t& offset)
{
    std::ifstream in(path, std::ios::binary);
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0)
        return false;
    for (;;) {
        char id[4];
        uint32_t n;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&n), 4))
            return false;
        if (std::memcmp(id, "data", 4) == 0) {
            size = n;
            offset = static_cast<uint64_t>(in.tellg());
            return true;
        }
        in.seekg(n + (n & 1), std::ios::cur);
    }
}

} // namespace testsupport
