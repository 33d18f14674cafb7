#include "sound/WaveHeaders.h"

#include <cstring>

namespace {

struct Writer {
    uint8_t* p;
    void Id(const char* id) { std::memcpy(p, id, 4); p += 4; }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i)); }
    void U64(uint64_t v) { for (int i = 0; i < 8; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i)); }
    void Format(const WAVEFORMATEX& f) { platform::PackWaveFormat(f, p); p += platform::kWaveFormatBytes; }
    void Zeros(int n) { std::memset(p, 0, n); p += n; }
};

// The placeholder chunk has the size of the RF64 "ds64" chunk so both headers are the same length.
constexpr uint32_t kDs64Body = 28;

// The RIFF headers: with the placeholder (recordings, split pieces) the header is as long as the
// RF64 one, so a recording that outgrows RIFF is rewritten in place.
bool WriteRiff(platform::File& file, const WAVEFORMATEX& format, uint32_t dataBytes, bool placeholder)
{
    uint8_t h[kWaveHeaderBytes];
    const int bytes = placeholder ? kWaveHeaderBytes : kShortWaveHeaderBytes;
    Writer w{h};
    w.Id("RIFF");
    w.U32(dataBytes + static_cast<uint32_t>(bytes - 8));
    w.Id("WAVE");
    w.Id("fmt ");
    w.U32(platform::kWaveFormatBytes);
    w.Format(format);
    if (placeholder) {
        w.Id("DUMY");
        w.U32(kDs64Body);
        w.Zeros(kDs64Body);
    }
    w.Id("data");
    w.U32(dataBytes);
    return file.Write(h, bytes) == platform::WriteStatus::Ok;
}

} // namespace

bool WriteRiffHeader(platform::File& file, const WAVEFORMATEX& format, uint32_t dataBytes)
{
    return WriteRiff(file, format, dataBytes, true);
}

bool WriteRf64Header(platform::File& file, const WAVEFORMATEX& format, uint64_t dataBytes)
{
    WAVEFORMATEX f = format;
    if (f.nBlockAlign == 0)
        f.nBlockAlign = 4;
    uint8_t h[kWaveHeaderBytes];
    Writer w{h};
    w.Id("RF64");
    w.U32(0xFFFFFFFFu);
    w.Id("WAVE");
    w.Id("ds64");
    w.U32(kDs64Body);
    w.U64(dataBytes + (kWaveHeaderBytes - 8));
    w.U64(dataBytes);
    w.U64(dataBytes / f.nBlockAlign);
    w.U32(0);   // no table of further chunk sizes
    w.Id("fmt ");
    w.U32(platform::kWaveFormatBytes);
    w.Format(f);
    w.Id("data");
    w.U32(0xFFFFFFFFu);
    return file.Write(h, sizeof h) == platform::WriteStatus::Ok;
}

bool WriteShortWaveHeader(platform::File& file, const WAVEFORMATEX& format, uint32_t dataBytes)
{
    return WriteRiff(file, format, dataBytes, false);
}
