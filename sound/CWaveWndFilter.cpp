// The engine's two file jobs: the wavelet filter of a whole file and the copy of the shown range.
#include "sound/CWaveWnd.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "transforms/CWaveletFilterBank.h"
#include "platform/files/SameFile.h"
#include "platform/ui/MessageBox.h"
#include "sound/JobProgress.h"
#include "sound/SampleConversion.h"
#include "sound/WaveHeaders.h"

namespace {

// A target the job made itself and did not finish goes again, so that no half file is left that
// looks like a whole one. Only a plain file is removed (a test may write to /dev/full).
void RemovePartFile(platform::File& file, const std::string& path)
{
    file.Close();
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        std::remove(path.c_str());
}

} // namespace

int CWaveWnd::FirstFilterGain(uint32_t rate)
{
    switch (rate) {
    case 11025: return 4;
    case 22050: return 3;
    case 44100:
    case 48000: return 2;
    case 96000: return 1;
    default: return 0;
    }
}

int CWaveWnd::PcmToFloat(const uint8_t* bytes, float* channel1, float* channel2, int length)
{
    return ::PcmToFloat(m_WaveFormat, bytes, length, channel1, channel2, 1);
}

int CWaveWnd::FloatToPcm(int frames, const float* channel1, const float* channel2, uint8_t* bytes)
{
    return FloatToPcmClipped(m_WaveFormat, frames, channel1, channel2, bytes);
}

void CWaveWnd::FilterBlock(uint8_t* bytes, int length)
{
    const int bits = m_WaveFormat.wBitsPerSample;
    const int channels = m_WaveFormat.nChannels;
    if ((bits != 8 && bits != 16 && bits != 24) || (channels != 1 && channels != 2) || length <= 0)
        return;
    const int frames = length / (bits / 8 * channels);
    const int first = FirstFilterGain(m_WaveFormat.nSamplesPerSec);
    // Gains of 1 change nothing: the block stays as it is, sample for sample, also where the float
    // transform cannot give 24-bit samples back exactly or the wavelet does not reconstruct.
    if (std::all_of(m_Level + first, m_Level + kLevels, [](double g) { return g == 1.0; }))
        return;
    if (!m_FilterBank)
        m_FilterBank = std::make_unique<CWaveletFilterBank>();
    m_FilterFloats.reset(new float[2 * static_cast<size_t>(frames)]);
    float* channel1 = m_FilterFloats.get();
    float* channel2 = channel1 + frames;
    PcmToFloat(bytes, channel1, channel2, length);
    m_FilterBank->FilterSamples(channel1, frames, m_FilterWavelet, m_Level + first, kLevels - first);
    if (channels == 2)
        m_FilterBank->FilterSamples(channel2, frames, m_FilterWavelet, m_Level + first, kLevels - first);
    FloatToPcm(frames, channel1, channel2, bytes);
    m_FilterFloats.reset();
}

int CWaveWnd::FilterFile(const std::string& source, const std::string& target, JobProgress* progress)
{
    WAVEFORMATEX format;
    if (!ReadWaveFormat(source, format))
        return 0;
    platform::File in;
    if (!in.Open(source, platform::File::ModeRead)) {
        platform::ShowMessage("ファイルがオープンできませんでした。", std::string(), platform::MB_OK | platform::MB_ICONWARNING);
        return 0;
    }
    const bool inPlace = target == source || platform::IsSameFile(target, source);
    platform::File out;
    const unsigned mode = inPlace ? platform::File::ModeWrite
                                  : platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate;
    if (!out.Open(target, mode)) {
        TellCannotCreate(target);
        return 0;
    }
    const int align = m_WaveFormat.nBlockAlign;
    const int64_t blockBytes = static_cast<int64_t>(align ? align : 1) * kFilterBlockFrames;
    const int64_t dataOffset = m_DataOffset;
    const int64_t dataLength = m_DataLength;
    std::vector<uint8_t> block(static_cast<size_t>(std::max<int64_t>(blockBytes, dataOffset)));

    auto fail = [&](platform::WriteStatus status) {
        if (status != platform::WriteStatus::Ok)
            TellWriteFailure(status, target);
        if (!inPlace)
            RemovePartFile(out, target);
        return 0;
    };
    // The header, whatever chunks it holds, goes over unchanged.
    if (in.Read(block.data(), dataOffset) != static_cast<size_t>(dataOffset)) {
        platform::ShowMessage("ファイルを読み込めませんでした。", std::string(), platform::MB_OK | platform::MB_ICONWARNING);
        return fail(platform::WriteStatus::Ok);
    }
    if (inPlace) {
        if (out.Seek(dataOffset) != dataOffset)
            return fail(platform::WriteStatus::Failed);
    } else if (auto s = out.Write(block.data(), dataOffset); s != platform::WriteStatus::Ok) {
        return fail(s);
    }

    // Filters and writes up to n bytes; false when the write failed. A file shorter than its
    // header says ends the data where its bytes end.
    bool atEnd = false;
    auto pass = [&](int64_t n) {
        const size_t got = in.Read(block.data(), n);
        const int64_t whole = AlignToBlock(m_WaveFormat, static_cast<int64_t>(got));
        atEnd = whole < n;
        if (whole == 0)
            return platform::WriteStatus::Ok;
        FilterBlock(block.data(), static_cast<int>(whole));
        return out.Write(block.data(), whole);
    };
    const int64_t count64 = dataLength / blockBytes;
    const int count = static_cast<int>(std::min<int64_t>(count64, INT32_MAX));
    for (int i = 0; i < count && !atEnd; i++) {
        if (auto s = pass(blockBytes); s != platform::WriteStatus::Ok)
            return fail(s);
        if (JobCancelled(progress))
            return fail(platform::WriteStatus::Ok);
        JobSetProgress(progress, i, count);
    }
    JobSetProgress(progress, count, count);
    const int64_t rest = AlignToBlock(m_WaveFormat, dataLength % blockBytes);
    if (!atEnd && rest > 0)
        if (auto s = pass(rest); s != platform::WriteStatus::Ok)
            return fail(s);
    in.Close();
    out.Close();
    return 1;
}

int CWaveWnd::CopyShownRange(const std::string& target)
{
    if (target == m_CurrentPath || platform::IsSameFile(target, m_CurrentPath))
        return 0;
    platform::File in;
    if (!in.Open(m_CurrentPath, platform::File::ModeRead)) {
        platform::ShowMessage("ファイルがオープンできませんでした。", std::string(), platform::MB_OK | platform::MB_ICONWARNING);
        return -1;
    }
    platform::File out;
    if (!out.Open(target, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate)) {
        TellCannotCreate(target);
        return -1;
    }
    // The range shown, from the picture's first byte, cut where the data (or the file) ends;
    // copied in blocks, so that a long range needs no buffer of its size.
    const int64_t position = ShownStart();
    const int64_t from = m_DataOffset + position;
    int64_t want = std::min<int64_t>(m_ShownRange, std::max<int64_t>(m_DataLength - position, 0));
    want = AlignToBlock(m_WaveFormat, std::clamp<int64_t>(std::min(want, in.Length() - from), 0, want));
    if (want > 0 && in.Seek(from) != from)
        want = 0;
    auto fail = [&](platform::WriteStatus status) {
        TellWriteFailure(status, target);
        RemovePartFile(out, target);
        return -1;
    };
    if (!WriteShortWaveHeader(out, m_WaveFormat, static_cast<uint32_t>(want)))
        return fail(platform::WriteStatus::Failed);
    constexpr int64_t kCopyBlock = 1 << 20;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kCopyBlock]);
    int64_t copied = 0;
    while (copied < want) {
        const size_t got = in.Read(block.get(), std::min(kCopyBlock, want - copied));
        if (got == 0)
            break;
        if (auto st = out.Write(block.get(), got); st != platform::WriteStatus::Ok)
            return fail(st);
        copied += static_cast<int64_t>(got);
    }
    // A file that shrank meanwhile: the header says what the copy holds.
    const int64_t whole = AlignToBlock(m_WaveFormat, copied);
    if (whole != want && (out.Seek(0) != 0 || !WriteShortWaveHeader(out, m_WaveFormat, static_cast<uint32_t>(whole))))
        return fail(platform::WriteStatus::Failed);
    return 1;
}
