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

namespace {

// The frames a block is filtered with: its own and, on each side, as many of its neighbours' as
// the gains reach, so that the transform's wrap at the ends of the run lies where it cannot reach
// the block. One run serves the blocks in its middle, read from the source's own samples (in place,
// the blocks before are already overwritten on disk, so their samples are kept here).
class FilterRun {
public:
    FilterRun(CWaveWnd& wave, platform::File& in, int64_t frameBytes, int64_t dataFrames, int64_t margin)
        : m_wave(wave), m_in(in), m_frameBytes(frameBytes), m_dataFrames(dataFrames), m_margin(margin)
    {
        // Runs of a power of two transform without padding; twice the least keeps the share of
        // frames filtered only as context small.
        int64_t span = CWaveWnd::kFilterBlockFrames;
        if (margin > 0) {
            span = 1;
            while (span < 2 * margin + CWaveWnd::kFilterBlockFrames)
                span *= 2;
            span *= 2;
        }
        m_span = span;
    }

    // The filtered bytes of frames from .. from + frames (fewer where the source ended early);
    // nullptr with 0 when nothing of them is there.
    const uint8_t* Block(int64_t from, int64_t frames, int64_t& got)
    {
        if (from < m_validFrom || from + frames > m_validTo)
            Filter(from);
        got = std::clamp<int64_t>(std::min(from + frames, m_validTo) - from, 0, frames);
        return got > 0 ? m_filtered.data() + (from - m_runFrom) * m_frameBytes : nullptr;
    }

private:
    void Filter(int64_t from)
    {
        const int64_t runFrom = std::max<int64_t>(0, from - m_margin);
        const int64_t want = std::min(m_dataFrames, runFrom + m_span);
        // What the run before kept of the source, from the new run's start on.
        if (runFrom > m_sourceFrom) {
            const int64_t drop = std::min(runFrom, m_sourceTo) - m_sourceFrom;
            m_source.erase(m_source.begin(), m_source.begin() + static_cast<ptrdiff_t>(drop * m_frameBytes));
            m_sourceFrom += drop;
        }
        if (!m_sourceEnded && m_sourceTo < want) {
            const size_t have = m_source.size();
            m_source.resize(static_cast<size_t>((want - m_sourceFrom) * m_frameBytes));
            const size_t got = m_in.Read(m_source.data() + have, m_source.size() - have);
            const int64_t whole = AlignToBlock(m_wave.m_WaveFormat, static_cast<int64_t>(got));
            m_source.resize(have + static_cast<size_t>(whole));
            m_sourceTo = m_sourceFrom + static_cast<int64_t>(m_source.size()) / m_frameBytes;
            m_sourceEnded = m_sourceTo < want;
        }
        m_runFrom = m_sourceFrom;
        m_filtered = m_source;
        if (!m_filtered.empty())
            m_wave.FilterBlock(m_filtered.data(), static_cast<int>(m_filtered.size()));
        const bool toEnd = m_sourceEnded || m_sourceTo >= m_dataFrames;
        m_validFrom = from;
        m_validTo = toEnd ? m_sourceTo : std::max(from, m_sourceTo - m_margin);
    }

    CWaveWnd& m_wave;
    platform::File& m_in;
    const int64_t m_frameBytes, m_dataFrames, m_margin;
    int64_t m_span = 0;
    std::vector<uint8_t> m_source, m_filtered;
    int64_t m_sourceFrom = 0, m_sourceTo = 0, m_runFrom = 0;
    bool m_sourceEnded = false;
    int64_t m_validFrom = 0, m_validTo = 0;
};

} // namespace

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
    const int64_t frameBytes = align ? align : 1;
    const int64_t blockBytes = frameBytes * kFilterBlockFrames;
    const int64_t dataOffset = m_DataOffset;
    const int64_t dataLength = m_DataLength;
    std::vector<uint8_t> header(static_cast<size_t>(std::max<int64_t>(dataOffset, 0)));

    auto fail = [&](platform::WriteStatus status) {
        if (status != platform::WriteStatus::Ok)
            TellWriteFailure(status, target);
        if (!inPlace)
            RemovePartFile(out, target);
        return 0;
    };
    // The header, whatever chunks it holds, goes over unchanged.
    if (in.Read(header.data(), dataOffset) != static_cast<size_t>(dataOffset)) {
        platform::ShowMessage("ファイルを読み込めませんでした。", std::string(), platform::MB_OK | platform::MB_ICONWARNING);
        return fail(platform::WriteStatus::Ok);
    }
    if (inPlace) {
        if (out.Seek(dataOffset) != dataOffset)
            return fail(platform::WriteStatus::Failed);
    } else if (auto s = out.Write(header.data(), dataOffset); s != platform::WriteStatus::Ok) {
        return fail(s);
    }

    const int first = FirstFilterGain(m_WaveFormat.nSamplesPerSec);
    if (!m_FilterBank)
        m_FilterBank = std::make_unique<CWaveletFilterBank>();
    // Whole blocks of context, so that every run starts on the transform's grid.
    const int64_t reach = m_FilterBank->ContextSamples(m_FilterWavelet, m_Level + first, kLevels - first);
    const int64_t margin = (reach + kFilterBlockFrames - 1) / kFilterBlockFrames * kFilterBlockFrames;
    FilterRun run(*this, in, frameBytes, dataLength / frameBytes, margin);

    // Filters and writes the block at frame from; false when the write failed. A file shorter
    // than its header says ends the data where its bytes end.
    bool atEnd = false;
    auto pass = [&](int64_t from, int64_t frames) {
        int64_t got = 0;
        const uint8_t* bytes = run.Block(from, frames, got);
        atEnd = got < frames;
        if (!bytes)
            return platform::WriteStatus::Ok;
        return out.Write(bytes, got * frameBytes);
    };
    const int64_t count64 = dataLength / blockBytes;
    const int count = static_cast<int>(std::min<int64_t>(count64, INT32_MAX));
    for (int i = 0; i < count && !atEnd; i++) {
        if (auto s = pass(int64_t{i} * kFilterBlockFrames, kFilterBlockFrames); s != platform::WriteStatus::Ok)
            return fail(s);
        if (JobCancelled(progress))
            return fail(platform::WriteStatus::Ok);
        JobSetProgress(progress, i, count);
    }
    JobSetProgress(progress, count, count);
    const int64_t rest = AlignToBlock(m_WaveFormat, dataLength % blockBytes) / frameBytes;
    if (!atEnd && rest > 0)
        if (auto s = pass(int64_t{count} * kFilterBlockFrames, rest); s != platform::WriteStatus::Ok)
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
