// Reading WAVE and RF64 files and the recording file's header.
#include "sound/CWaveWnd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "platform/files/FreeSpace.h"
#include "platform/ui/MessageBox.h"
#include "sound/Common.h"
#include "sound/WaveHeaders.h"

namespace {

// The chunks are walked from the first one behind "WAVE": an identifier, a 32-bit size and the
// body padded to an even length. Only chunk starts count, so text inside a chunk (a comment that
// says "data") is never taken for a header. Files of other writers whose chunks do not line up
// (a size that runs past the end or says nothing, an odd chunk without its pad byte) are read by
// a byte scan when the walk finds nothing. The chunks looked for must start within these bytes.
constexpr int64_t kFirstChunk = 12;
constexpr int64_t kFmtScanFirst = 8;
constexpr int64_t kDataScanFirst = 0;
constexpr int64_t kFmtLast = 499;
constexpr int64_t kDataLast = 9999;
constexpr int kChunkHeadBytes = 8;
constexpr uint32_t kSizeUnknown = 0xFFFFFFFFu;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
constexpr int kExtensibleBytes = 22;   // valid bits, channel mask, sub-format identifier
constexpr int64_t kRecordReserve = 1000000;

void Tell(const std::string& text) { platform::ShowMessage(text, std::string(), platform::MB_OK | platform::MB_ICONWARNING); }

uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

uint64_t Get64(const uint8_t* p) { return Get32(p) | (static_cast<uint64_t>(Get32(p + 4)) << 32); }

int64_t ClampLength(uint64_t v) { return static_cast<int64_t>(std::min<uint64_t>(v, std::numeric_limits<int64_t>::max())); }

bool ReadAt(platform::File& file, int64_t offset, void* out, size_t n)
{
    return file.Seek(offset) == offset && file.Read(out, n) == n;
}

struct ChunkAt {
    int64_t offset = -1;   // of its identifier; -1 when not found
    uint32_t size = 0;
};

// The first chunk named id that starts no later than last; the walk ends at the first chunk
// header that the file does not hold whole.
ChunkAt FindChunk(platform::File& file, const char* id, int64_t last)
{
    for (int64_t at = kFirstChunk; at <= last;) {
        uint8_t head[kChunkHeadBytes];
        if (!ReadAt(file, at, head, sizeof head))
            break;
        const uint32_t size = Get32(head + 4);
        if (CompareBytes(head, id, 4) == 0)
            return {at, size};
        at += kChunkHeadBytes + static_cast<int64_t>(size) + (size & 1);
    }
    return {};
}

// The first offset from..last where the file holds the four bytes of id, whatever lies around
// them; the scan ends at the first offset where the file holds fewer than four bytes.
ChunkAt ScanForId(platform::File& file, const char* id, int64_t from, int64_t last)
{
    for (int64_t at = from; at <= last; ++at) {
        uint8_t head[kChunkHeadBytes];
        if (!ReadAt(file, at, head, 4))
            break;
        if (CompareBytes(head, id, 4) == 0) {
            const uint32_t size = ReadAt(file, at + 4, head + 4, 4) ? Get32(head + 4) : 0;
            return {at, size};
        }
    }
    return {};
}

// The chunk by the walk, else by the scan.
ChunkAt LocateChunk(platform::File& file, const char* id, int64_t scanFrom, int64_t last)
{
    const ChunkAt walked = FindChunk(file, id, last);
    return walked.offset >= 0 ? walked : ScanForId(file, id, scanFrom, last);
}

// The tail that every sub-format identifier of an extensible format shares behind its tag.
constexpr uint8_t kSubFormatTail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool IsSupportedRate(uint32_t rate)
{
    for (uint32_t r : {11025u, 22050u, 44100u, 48000u, 96000u, 192000u})
        if (rate == r)
            return true;
    return false;
}

} // namespace

int CWaveWnd::ReadWaveFormat(const std::string& path, WAVEFORMATEX& out)
{
    platform::File file;
    if (!file.Open(path, platform::File::ModeRead)) {
        Tell("ファイルがオープンできませんでした。");
        return 0;
    }
    uint8_t tag[4];
    if (file.Read(tag, 4) != 4 || (CompareBytes(tag, "RIFF", 4) != 0 && CompareBytes(tag, "RF64", 4) != 0)) {
        Tell("RIFF タグが見つかりませんでした。");
        return 0;
    }
    if (!ReadFmtChunk(file, out))
        return 0;
    file.Close();
    // The data is measured in this file's frames; the engine keeps its format unless all succeeds.
    const WAVEFORMATEX before = m_WaveFormat;
    m_WaveFormat = out;
    if (!OpenPlayFile(path)) {
        m_WaveFormat = before;
        return 0;
    }
    m_MainFile.Close();
    return 1;
}

int CWaveWnd::ReadFmtChunk(platform::File& file, WAVEFORMATEX& out)
{
    const ChunkAt fmt = LocateChunk(file, "fmt ", kFmtScanFirst, kFmtLast);
    uint8_t body[platform::kWaveFormatBytes];
    if (fmt.offset < 0 || !ReadAt(file, fmt.offset + kChunkHeadBytes, body, sizeof body)) {
        Tell("fmt タグが見つかりませんでした。");
        return 0;
    }
    const uint32_t chunkBytes = fmt.size;
    out = platform::UnpackWaveFormat(body);
    // The headers we write hold an 18-byte format and no extension, so a format is kept without
    // one: the two bytes after a 16-byte chunk belong to the next chunk, and an extensible format
    // is the plain format its sub-format names. One whose extension is cut off (what follows is
    // no sub-format) is read as the samples its first 18 bytes describe.
    if (out.wFormatTag == kWaveFormatExtensible) {
        uint8_t ext[kExtensibleBytes];
        const bool whole = chunkBytes >= platform::kWaveFormatBytes + kExtensibleBytes &&
                           file.Read(ext, sizeof ext) == sizeof ext &&
                           std::memcmp(ext + 8, kSubFormatTail, sizeof kSubFormatTail) == 0;
        out.wFormatTag = whole ? static_cast<uint16_t>(ext[6] | (ext[7] << 8)) : WAVE_FORMAT_PCM;
    }
    out.cbSize = 0;

    if (out.wBitsPerSample != 8 && out.wBitsPerSample != 16 && out.wBitsPerSample != 24) {
        Tell(FormatText("このファイルのデータビットは %d bit です。\nPexamon は 8 bit か 16 bit  か 24 bit のデータのみサポートしています。",
                        out.wBitsPerSample));
        return 0;
    }
    if (!IsSupportedRate(out.nSamplesPerSec)) {
        Tell(FormatText("このファイルのサンプリング周波数は %d Hzです。\nPexamon は 192KHz, 96KHz 48KHz 44.1KHz, 22.05KHz 11.025KHz のサンプリング周波数のデータのみサポートしています。",
                        static_cast<int>(out.nSamplesPerSec)));
        return 0;
    }
    // Every buffer of the engine and the displays is sized for one or two channels of whole frames.
    if (out.nChannels != 1 && out.nChannels != 2) {
        Tell(FormatText("このファイルのチャンネル数は %d です。\nPexamon は 1 チャンネルか 2 チャンネルのデータのみサポートしています。",
                        out.nChannels));
        return 0;
    }
    if (out.nBlockAlign != out.nChannels * out.wBitsPerSample / 8) {
        Tell(FormatText("このファイルのブロックサイズは %d バイトです。\nPexamon は チャンネル数 x ビット数 / 8 のブロックサイズのデータのみサポートしています。",
                        out.nBlockAlign));
        return 0;
    }
    return 1;
}

int CWaveWnd::OpenPlayFile(const std::string& path)
{
    if (!m_MainFile.Open(path, platform::File::ModeRead)) {
        Tell("File Open Error PreparePlayFile");
        return 0;
    }
    uint8_t tag[4];
    int ok = 0;
    if (m_MainFile.Read(tag, 4) == 4) {
        if (CompareBytes(tag, "RIFF", 4) == 0)
            ok = FindRiffData(m_MainFile);
        else if (CompareBytes(tag, "RF64", 4) == 0)
            ok = FindRf64Data(m_MainFile);
    }
    if (!ok || m_MainFile.Seek(m_DataOffset) != m_DataOffset) {
        m_MainFile.Close();
        return 0;
    }
    // A header that declares more than the file holds (a copy cut short, a header alone): the
    // windows past the end read as silence, but the length, the slider and the file's
    // information count only the samples there are.
    const int64_t fileLength = m_MainFile.Length();
    const int64_t held = std::max<int64_t>(fileLength - m_DataOffset, 0);
    if (fileLength >= 0 && m_DataLength > held)
        m_DataLength = held;
    // Positions move by whole frames, so a last partial frame is no sound.
    if (m_WaveFormat.nBlockAlign > 0)
        m_DataLength = m_DataLength - m_DataLength % m_WaveFormat.nBlockAlign;
    m_FileByteCounter = 0;
    return 1;
}

int CWaveWnd::FindRiffData(platform::File& file)
{
    const ChunkAt data = LocateChunk(file, "data", kDataScanFirst, kDataLast);
    if (data.offset < 0) {
        Tell("data 部がありません。");
        return 0;
    }
    // Taken as declared, also when the file is shorter: reads past its end come back short.
    m_DataLength = data.size;
    m_DataOffset = data.offset + kChunkHeadBytes;
    return 1;
}

int CWaveWnd::FindRf64Data(platform::File& file)
{
    bool haveLength = false;
    const ChunkAt ds64 = LocateChunk(file, "ds64", kDataScanFirst, kDataLast);
    uint8_t sizes[8 + 8];   // RIFF size, data size
    if (ds64.offset >= 0 && ReadAt(file, ds64.offset + kChunkHeadBytes, sizes, sizeof sizes)) {
        m_DataLength = ClampLength(Get64(sizes + 8));
        haveLength = true;
    }
    const ChunkAt data = LocateChunk(file, "data", kDataScanFirst, kDataLast);
    if (data.offset < 0) {
        Tell("data 部がありません。");
        return 0;
    }
    m_DataOffset = data.offset + kChunkHeadBytes;
    if (data.size != kSizeUnknown)
        m_DataLength = data.size;
    else if (!haveLength)
        m_DataLength = std::max<int64_t>(file.Length() - m_DataOffset, 0);   // no size anywhere: what the file holds
    return 1;
}

int CWaveWnd::CreateRecordFile()
{
    auto free = platform::FreeBytes(m_CurrentPath);
    // Without a figure there is no limit: a full disk still ends the recording when a write fails.
    m_RecordByteLimit = free ? ClampLength(*free) - kRecordReserve : std::numeric_limits<int64_t>::max();
    // A symbolic link planted at the path must not make us write where it leads.
    bool made = m_MainFile.Open(m_CurrentPath, platform::File::ModeWrite | platform::File::ModeCreate |
                                                   platform::File::ModeTruncate | platform::File::ModeNoFollow);
    // The failed open or header write leaves its reason: a full disk is no fault of the path.
    int reason = made ? 0 : errno;
    if (made && !WriteRiffHeader(m_MainFile, m_WaveFormat, 0)) {
        reason = errno;
        m_MainFile.Close();
        made = false;
    }
    if (!made && (reason == ENOSPC || reason == EDQUOT)) {
        Tell(FormatText("録音ファイル %s のディスクに空き容量がないため、録音を開始できません。", m_CurrentPath.c_str()));
        return 0;
    }
    if (!made) {
        Tell(FormatText("テンポラリファイル %s は開けませんでした。\r\nPexamonメニュー[表示]-[設定] [録音]タブでテンポラリーファイルを設定してください。",
                        m_CurrentPath.c_str()));
        return 0;
    }
    return 1;
}

int CWaveWnd::FinishRecordFile()
{
    // Through the descriptor the samples went to: the path may name another file by now, whose
    // first bytes must not become our header.
    platform::File& file = m_MainFile;
    const int64_t length = file.Length();
    if (length < 0 || file.Seek(0) != 0) {
        file.Close();
        return 0;
    }
    const int64_t data = std::max<int64_t>(length - kWaveHeaderBytes, 0);
    if (!m_HeaderWriter(file, m_WaveFormat, length)) {
        file.Close();
        return 0;
    }
    m_DataOffset = file.Position();
    file.Close();
    m_DataLength = data;
    ShowPlayStatus(true);
    // The newest sound stays drawn: the window goes back from the take's end.
    m_Position = data;
    KeepShownInData();
    return 1;
}

int CWaveWnd::ReadWindow(const std::string& path, int64_t position, int mode)
{
    const int64_t w = std::clamp<int64_t>(m_WindowBytes, 0, kWindowBufferBytes);
    uint8_t* buf = m_WindowBuffer.get();
    platform::File file;
    if (!file.Open(path, platform::File::ModeRead)) {
        std::memset(buf, 0, static_cast<size_t>(w));
        return 0;
    }
    const int64_t offset = m_DataOffset;
    auto readAt = [&](int64_t dataPos, uint8_t* into, int64_t n) -> int64_t {
        int64_t at;
        if (n <= 0 || __builtin_add_overflow(offset, dataPos, &at) || at < 0 || file.Seek(at) != at)
            return 0;
        return static_cast<int64_t>(file.Read(into, static_cast<size_t>(n)));
    };

    if (mode == 1) {
        // The end is not clamped to the data: what the file holds after the data is read as it is.
        int64_t lead = position >= w ? 0 : position <= 0 ? w : w - position;   // bytes before the data's start
        std::memset(buf, 0, static_cast<size_t>(lead));
        int64_t want = w - lead;
        int64_t got = readAt(position - want, buf + lead, want);
        if (got == want)
            return static_cast<int>(w);
        std::memset(buf + lead + got, 0, static_cast<size_t>(want - got));
        return static_cast<int>(got);
    }

    int64_t left;
    if (__builtin_sub_overflow(static_cast<int64_t>(m_DataLength), position, &left))
        left = position < 0 ? std::numeric_limits<int64_t>::max() : 0;
    int64_t n = std::min(w, left);
    if (n < 1) {
        std::memset(buf, 0, static_cast<size_t>(w));
        return 0;
    }
    int64_t got = readAt(position, buf, n);
    std::memset(buf + got, 0, static_cast<size_t>(w - got));
    return static_cast<int>(got);
}
