/*
 * Cuts a WAVE file into consecutive WAVE files at marker positions. PrepareSplit is the check
 * before the job; SplitAtMarkerFrames then turns the markers into frame ranges and hands each to
 * WriteRangeFile, which copies it block by block. With normalisation the range is read twice,
 * first through FindPeakLevel and then through ScaleBlock, the peak array carrying the result from
 * one pass to the other. Markers and ranges count frames, while offsets, lengths and progress
 * count bytes.
 */
#include "display/RangeFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "platform/files/File.h"
#include "platform/ui/MessageBox.h"
#include "sound/Common.h"
#include "sound/DiskSpace.h"
#include "sound/JobProgress.h"
#include "sound/Paths.h"
#include "sound/SampleConversion.h"
#include "sound/WaveHeaders.h"

namespace {

constexpr int64_t kSplitReserve = 1024;
// The two weights add up to 1, so both passes together move the progress about as far as one plain
// copy.
constexpr double kPeakPassWeight = 0.33;
constexpr double kNormalizedCopyWeight = 0.67;

// The result is used as a divisor, so a format with block align 0 must not get through; 4 bytes is
// one frame of 16-bit stereo.
int BlockAlignOf(const WAVEFORMATEX& format) { return format.nBlockAlign ? format.nBlockAlign : 4; }

void Warn(const std::string& text) { platform::ShowMessage(text, std::string(), platform::MB_OK | platform::MB_ICONWARNING); }

// The file is closed before it is removed, and only a regular file is deleted, so a target that
// names a device or a folder stays.
void RemovePiece(platform::File& file, const std::string& path)
{
    file.Close();
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        std::remove(path.c_str());
}

bool WriteHeader(platform::File& out, const WAVEFORMATEX& format, int64_t dataBytes)
{
    // RIFF sizes are 32-bit fields, so the choice of header depends on the data together with the
    // header bytes.
    if (NeedsRf64Header(dataBytes + kWaveHeaderBytes))
        return WriteRf64Header(out, format, static_cast<uint64_t>(dataBytes));
    return WriteRiffHeader(out, format, static_cast<uint32_t>(dataBytes));
}

} // namespace

std::string GetSplitBaseName(const std::string& path)
{
    return GetFolderPart(path) + "/" + StripExtension(GetFileNamePart(path)) + "/basefile";
}

std::string SplitPieceName(const std::string& base, int piece)
{
    // At least two digits: piece 3 of "basefile" is "basefile03.wav", piece 100 is
    // "basefile100.wav".
    return base + FormatText("%02d.wav", piece);
}

// The folder is made before either check, so it stays behind even when the result is 0.
int PrepareSplit(const std::string& base, int channel, int markerCount, int64_t dataLength)
{
    const std::string folder = GetFolderPart(base);
    if (!folder.empty())
        ::mkdir(folder.c_str(), 0777);   // one level; an existing folder is fine
    if (markerCount == 0) {
        platform::ShowMessage(FormatText("Channel%d のマーカーはありません。", channel + 1), std::string(),
                              platform::MB_OK | platform::MB_ICONWARNING);
        return 0;
    }
    if (!CheckDiskSpace(base, dataLength + kSplitReserve)) {
        platform::ShowMessage("ディスクスペースが足りません。", std::string(), platform::MB_OK | platform::MB_ICONWARNING);
        return 0;
    }
    return 1;
}

int SplitAtMarkerFrames(const WaveSource& source, const std::string& base, const int64_t* markers, int count,
                        int normalize, JobProgress* progress)
{
    const int64_t frames = source.dataLength / BlockAlignOf(source.format);
    // Markers beyond the data cut at its end, and no piece ends before it starts.
    auto clamp = [frames](int64_t m) { return std::clamp<int64_t>(m, 0, frames); };
    int64_t first = 0;
    for (int j = 0; j <= count; j++) {
        // Keeps the pieces adjoining: with 1000 frames and markers 300, 300 and 1200 the ranges
        // are 0-300, 300-300, 300-1000 and 1000-1000. A repeated marker therefore gives a piece
        // without data, and the numbering still follows the markers.
        const int64_t end = std::max(first, j < count ? clamp(markers[j]) : frames);
        if (!WriteRangeFile(source, SplitPieceName(base, j), first, end, source.dataLength, normalize, progress))
            return 0;
        first = end;
    }
    JobSetProgress(progress, 100, 100);
    return 1;
}

// Widens peak and trough by one block, so the caller zeroes both before the first block and passes
// the same arrays each time. Starting from zero, peak never falls below 0 and trough never rises
// above it.
void FindPeakLevel(const WAVEFORMATEX& format, const uint8_t* block, int bytes, float peak[2], float trough[2])
{
    const int frames = bytes / BlockAlignOf(format);
    if (frames <= 0)
        return;
    // One buffer holds both channels one after the other; the second half exists for mono too,
    // because the conversion is given two channel pointers.
    std::vector<float> samples(2 * static_cast<size_t>(frames));
    float* channels[2] = {samples.data(), samples.data() + frames};
    PcmToFloat(format, block, bytes, channels[0], channels[1], 1);
    for (int c = 0; c < format.nChannels && c < 2; c++) {
        const auto [lo, hi] = std::minmax_element(channels[c], channels[c] + frames);
        peak[c] = std::max(peak[c], *hi);
        trough[c] = std::min(trough[c], *lo);
    }
}

// Works in place: the block is converted to float, scaled and written back over itself. With a
// peak of 50 a sample of 25 becomes 50, and one of 50 becomes 100, full scale.
void ScaleBlock(const WAVEFORMATEX& format, uint8_t* block, int bytes, float peak[2])
{
    const int frames = bytes / BlockAlignOf(format);
    if (frames <= 0)
        return;
    std::vector<float> samples(2 * static_cast<size_t>(frames));
    float* channels[2] = {samples.data(), samples.data() + frames};
    PcmToFloat(format, block, bytes, channels[0], channels[1], 1);
    for (int c = 0; c < format.nChannels && c < 2; c++) {
        // A silent channel has peak 0; dividing by 1 instead keeps its zeros from becoming NaN.
        // The change is made in the caller's array and so holds for later blocks.
        if (peak[c] == 0.0f)
            peak[c] = 1.0f;
        const float p = peak[c];
        for (int i = 0; i < frames; i++)
            channels[c][i] = channels[c][i] / p * 100.0f;
    }
    FloatToPcmClipped(format, frames, channels[0], channels[1], block);
}

int WriteRangeFile(const WaveSource& source, const std::string& target, int64_t first, int64_t end, int64_t total,
                   int normalize, JobProgress* progress)
{
    // The progress divides by total, so zero has to end here, before the target is created or
    // truncated.
    if (total == 0)
        return 0;
    const WAVEFORMATEX& format = source.format;
    const int align = BlockAlignOf(format);
    const int64_t s = first * align;
    const int64_t g = std::max<int64_t>(end - first, 0) * align;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kRangeBlockBytes]);
    platform::File in, out;
    if (!block || !in.Open(source.path, platform::File::ModeRead)) {
        Warn("ファイルがオープンできませんでした。\n" + source.path);
        return 0;
    }
    if (!out.Open(target, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate)) {
        TellCannotCreate(target);
        return 0;
    }
    // Common exit once the target exists: Ok passes through without a message, so a cancel removes
    // the piece silently, while other statuses are told first.
    auto fail = [&](platform::WriteStatus status) {
        if (status != platform::WriteStatus::Ok)
            TellWriteFailure(status, target);
        RemovePiece(out, target);
        return 0;
    };
    // The header goes out first with the planned length, which puts the samples behind it; it is
    // written again at the end if fewer bytes were copied.
    if (!WriteHeader(out, format, g))
        return fail(platform::WriteStatus::Failed);

    // Whole blocks, then the rest: 3,000,000 bytes make q = 2 and r = 504,000.
    const int64_t q = g / kRangeBlockBytes;
    const int r = static_cast<int>(g % kRangeBlockBytes);
    // The progress starts at the range's own offset, so it continues from piece to piece: a range
    // from 25% to 50% of total starts at 25 and, when normalising, reaches about 33 after the
    // first pass.
    int64_t p = s;
    double weight = 1.0;
    float peak[2] = {}, trough[2] = {};
    auto report = [&]() { JobSetProgress(progress, static_cast<int>(p * 100 / total), 100); };
    auto seekData = [&]() { return in.Seek(source.dataOffset + s) == source.dataOffset + s; };

    if (normalize) {
        weight = kNormalizedCopyWeight;
        if (!seekData())
            return fail(platform::WriteStatus::Ok);
        for (int64_t i = 0; i < q; i++) {
            if (JobCancelled(progress))
                return fail(platform::WriteStatus::Ok);
            report();
            const size_t got = in.Read(block.get(), kRangeBlockBytes);
            p += static_cast<int64_t>(static_cast<double>(got) * kPeakPassWeight);
            FindPeakLevel(format, block.get(), static_cast<int>(got), peak, trough);
        }
        // r may be 0; FindPeakLevel returns at once when there are no frames.
        const size_t got = in.Read(block.get(), r);
        FindPeakLevel(format, block.get(), static_cast<int>(got), peak, trough);
        // Folds the negative side in, so peak is the largest magnitude: a peak of 40 with a trough
        // of -70 gives 70. Otherwise the negative half would be scaled past full scale and
        // clipped.
        for (int c = 0; c < 2; c++)
            if (-trough[c] > peak[c])
                peak[c] = -trough[c];
    }

    // The peak pass leaves the read position at the end of the range, so the copy has to seek back
    // to its start.
    if (!seekData())
        return fail(platform::WriteStatus::Ok);
    int64_t written = 0;
    bool shortRead = false;
    // Writes what was read, in whole frames; a file shorter than its header says ends the piece.
    auto copy = [&](int64_t n) {
        const int64_t got = AlignToBlock(format, static_cast<int64_t>(in.Read(block.get(), n)));
        p += static_cast<int64_t>(static_cast<double>(got) * weight);
        // Ends the loop below and skips the remainder block, since nothing more can follow a short
        // read.
        shortRead = got < n;
        if (got == 0)
            return platform::WriteStatus::Ok;
        if (normalize)
            ScaleBlock(format, block.get(), static_cast<int>(got), peak);
        written += got;
        return out.Write(block.get(), got);
    };
    for (int64_t i = 0; i < q && !shortRead; i++) {
        if (JobCancelled(progress))
            return fail(platform::WriteStatus::Ok);
        report();
        if (auto st = copy(kRangeBlockBytes); st != platform::WriteStatus::Ok)
            return fail(st);
    }
    if (!shortRead && r > 0)
        if (auto st = copy(r); st != platform::WriteStatus::Ok)
            return fail(st);
    // After a short read the header still gives g bytes, so it is overwritten at offset 0 with the
    // count really written.
    if (written != g && (out.Seek(0) != 0 || !WriteHeader(out, format, written)))
        return fail(platform::WriteStatus::Failed);
    return 1;
}
