/*
 * Builds WAVE files in memory from the inside out: a format body goes into Chunk, chunks go into
 * Riff, and WriteFile puts the result on disk. Sizes are taken from the bodies unless a test
 * declares another, which is how damaged files are made. Numbers go out low byte first, whatever
 * the host's byte order.
 */
#pragma once
// Building WAVE files byte by byte for the tests, and reading files back.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/wave/WaveFormat.h"

namespace wavebytes {

using Bytes = std::vector<uint8_t>;

inline void Put(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline void Put16(Bytes& b, uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
inline void Put32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF); }
inline void Put64(Bytes& b, uint64_t v) { for (int i = 0; i < 8; ++i) b.push_back((v >> (8 * i)) & 0xFF); }
inline void Put(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The 16-byte PCM format body most writers use.
inline Bytes Fmt16(uint32_t rate, uint16_t bits, uint16_t channels)
{
    Bytes b;
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    Put16(b, 1); Put16(b, channels); Put32(b, rate); Put32(b, rate * align); Put16(b, align); Put16(b, bits);
    return b;
}

// A chunk with its size (or a declared one); odd bodies are padded unless asked not to.
inline Bytes Chunk(const std::string& id, const Bytes& body, int64_t declared = -1, bool pad = true)
{
    Bytes b;
    Put(b, id);
    // The parameter has 64 bits so that a declared 0xFFFFFFFF stays apart from -1, which asks for
    // the true size. The pad byte is not counted.
    Put32(b, static_cast<uint32_t>(declared < 0 ? body.size() : declared));
    Put(b, body);
    if (pad && body.size() % 2)
        b.push_back(0);
    return b;
}

inline Bytes Riff(const std::vector<Bytes>& chunks, const std::string& tag = "RIFF")
{
    Bytes body;
    Put(body, "WAVE");
    for (const auto& c : chunks)
        Put(body, c);
    Bytes b;
    Put(b, tag);
    // Covers "WAVE" and the chunks, so it is the file's length less 8, also under another tag.
    Put32(b, static_cast<uint32_t>(body.size()));
    Put(b, body);
    return b;
}

// Repeatable noise: the same length and seed give the same bytes, and data read from a shifted
// offset does not match.
inline Bytes Pattern(size_t n, uint32_t seed = 1)
{
    Bytes b(n);
    uint32_t x = seed * 2654435761u + 12345;
    for (auto& v : b) {
        x = x * 1103515245u + 12345;
        v = static_cast<uint8_t>(x >> 16);
    }
    return b;
}

inline bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b)
{
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
           a.nAvgBytesPerSec == b.nAvgBytesPerSec && a.nBlockAlign == b.nBlockAlign &&
           a.wBitsPerSample == b.wBitsPerSample && a.cbSize == b.cbSize;
}

inline Bytes FromHex(const std::string& hex)
{
    // An odd last digit is ignored.
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

inline void WriteFile(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline Bytes ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

} // namespace wavebytes
