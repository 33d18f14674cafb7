// The split at markers: the pieces, their headers as another reader sees them, the
// normalisation, markers beyond the data, cancel and the checks before a split.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "display/RangeFile.h"
#include "support/MessageCapture.h"
#include "support/ScriptedProgress.h"
#include "support/TempDir.h"
#include "support/WaveFiles.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// 16-bit stereo: a sine of the given peak per channel (percent of full scale), or frame numbers.
std::vector<uint8_t> Stereo16(int frames, double left, double right)
{
    // Both channels are interleaved, so the result holds 4 bytes a frame.
    std::vector<uint8_t> b;
    for (int i = 0; i < frames; i++)
        for (double a : {left, right}) {
            // A peak of 0 selects a ramp in steps of 7 that repeats no value within 30000 frames,
            // so a cut one frame off shows. Otherwise a sine with a period of 441 frames starts
            // three quarters in, at its trough: with a peak of 50, frame 0 is -50 * 327.68 =
            // -16384.
            const long s = a == 0 ? (i * 7) % 30000 : std::lround(a * std::sin(2 * kPi * (i + 0.75 * 441) / 441.0) * 327.68);
            // Low byte first, as WAV data has it: -16384 is stored as 00 C0.
            b.push_back(static_cast<uint8_t>(s));
            b.push_back(static_cast<uint8_t>(s >> 8));
        }
    return b;
}

// What sox reads of a file: frames, channels and rate.
std::string Soxi(const testsupport::TempDir& dir, const std::string& file)
{
    std::string out;
    for (const char* what : {"-s", "-c", "-r"}) {
        // The names reach the shell unquoted, so the paths must hold no spaces.
        const std::string cmd = std::string("soxi ") + what + " " + file + " > " + dir.File("i.txt") + " 2>/dev/null";
        // This text matches no expected value, so the caller's comparison fails and shows the
        // path.
        if (std::system(cmd.c_str()) != 0)
            return "sox cannot read " + file;
        auto b = testsupport::ReadBytes(dir.File("i.txt"));
        // The line feed that ends the output is dropped and a space put after each number, hence
        // the trailing space in "1000 2 44100 ".
        out += std::string(b.begin(), b.end() - 1) + " ";
    }
    return out;
}

} // namespace

TEST(SplitAtMarkers, ThreeMarkersGiveFourPiecesThatSoxReads)
{
    testsupport::TempDir dir;
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, 16, 2);
    const auto data = Stereo16(20000, 0, 0);
    const WaveSource src = testsupport::WriteWave(dir.File("take1.wav"), f, data);
    const std::string base = GetSplitBaseName(src.path);
    EXPECT_EQ(base, dir.Path() + "/take1/basefile");
    // This has to come before the split, because it makes the take1 folder that the pieces go
    // into.
    ASSERT_EQ(PrepareSplit(base, 0, 3, src.dataLength), 1);
    const int64_t markers[] = {1000, 5000, 9000};
    testsupport::ScriptedProgress progress;
    ASSERT_EQ(SplitAtMarkerFrames(src, base, markers, 3, 0, &progress), 1);
    // Ends are exclusive: frame 1000 opens the second piece and is not in the first. The lengths
    // 1000, 4000, 4000 and 11000 add up to the 20000 frames.
    const int64_t from[] = {0, 1000, 5000, 9000}, to[] = {1000, 5000, 9000, 20000};
    for (int j = 0; j < 4; j++) {
        const std::string piece = base + "0" + std::to_string(j) + ".wav";
        SCOPED_TRACE(piece);
        EXPECT_EQ(Soxi(dir, piece), std::to_string(to[j] - from[j]) + " 2 44100 ");
        const auto bytes = testsupport::ReadBytes(piece);
        ASSERT_EQ(bytes.size(), kWaveHeaderBytes + 4 * static_cast<size_t>(to[j] - from[j]));
        EXPECT_TRUE(std::equal(bytes.begin() + kWaveHeaderBytes, bytes.end(), data.begin() + 4 * from[j]));
    }
    EXPECT_FALSE(std::filesystem::exists(base + "04.wav"));
    // The percentage runs over the whole split: it must not fall back when a new piece begins.
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_EQ(progress.percents.back(), 100);
}

TEST(SplitAtMarkers, NormalisationBringsEachChannelToFullScaleWithoutWrapping)
{
    testsupport::TempDir dir;
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, 16, 2);
    // More than one block of the copy, so that the peak of a later block counts for the first.
    const int frames = 2 * kRangeBlockBytes / 4 + 1000;
    // The upper peak lies between two frames but still rounds to 16384 on the left and 8192 on the
    // right. Times 2 and times 4 both give 32768, one more than 16 bits can hold, which would wrap
    // to -32768 if it were not limited.
    const auto data = Stereo16(frames, 50, 25);
    const WaveSource src = testsupport::WriteWave(dir.File("in.wav"), f, data);
    testsupport::ScriptedProgress progress;
    ASSERT_EQ(WriteRangeFile(src, dir.File("n.wav"), 0, frames, src.dataLength, 1, &progress), 1);
    const auto out = testsupport::ReadBytes(dir.File("n.wav"));
    ASSERT_EQ(out.size(), kWaveHeaderBytes + data.size());
    int lo[2] = {0, 0}, hi[2] = {0, 0};
    for (int i = 0; i < frames; i++)
        for (int c = 0; c < 2; c++) {
            const int in = testsupport::Sample16(data, 4 * static_cast<size_t>(i) + 2 * c);
            const int s = testsupport::Sample16(out, kWaveHeaderBytes + 4 * static_cast<size_t>(i) + 2 * c);
            lo[c] = std::min(lo[c], s);
            hi[c] = std::max(hi[c], s);
            // No sample changes its sign: the peak goes to full scale, never beyond it.
            ASSERT_FALSE((in > 0 && s < 0) || (in < 0 && s > 0)) << "frame " << i << " channel " << c;
        }
    for (int c = 0; c < 2; c++) {
        // The trough can reach -32768 exactly, while the top has to stop at 32767, so the upper
        // check leaves a few steps of room.
        EXPECT_EQ(lo[c], -32768) << c;
        EXPECT_GE(hi[c], 32760) << c;
    }
    // Left times 2, right times 4.
    EXPECT_NEAR(testsupport::Sample16(out, kWaveHeaderBytes + 4 * 50), 2 * testsupport::Sample16(data, 4 * 50), 2);
    EXPECT_NEAR(testsupport::Sample16(out, kWaveHeaderBytes + 4 * 50 + 2), 4 * testsupport::Sample16(data, 4 * 50 + 2), 4);
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_LE(progress.percents.back(), 100);

    // A silent piece stays silent.
    const WaveSource quiet = testsupport::WriteWave(dir.File("q.wav"), f, std::vector<uint8_t>(4000, 0));
    // The peak here is 0, from which no finite gain can be worked out. The call also shows that a
    // null progress is accepted.
    ASSERT_EQ(WriteRangeFile(quiet, dir.File("qn.wav"), 0, 1000, quiet.dataLength, 1, nullptr), 1);
    const auto q = testsupport::ReadBytes(dir.File("qn.wav"));
    EXPECT_TRUE(std::all_of(q.begin() + kWaveHeaderBytes, q.end(), [](uint8_t b) { return b == 0; }));
}

TEST(SplitAtMarkers, MarkersBeyondTheDataAndEqualMarkersGiveNoBackwardPiece)
{
    testsupport::TempDir dir;
    const WAVEFORMATEX f = platform::MakePcmFormat(22050, 8, 1);
    const auto data = Stereo16(5000, 0, 0);   // 20000 bytes: 20000 frames of 8-bit mono
    const WaveSource src = testsupport::WriteWave(dir.File("in.wav"), f, data);
    // The ranges become 0 to 1000, 1000 to 1000, 1000 to 20000 and 20000 to 20000, as the last
    // marker is cut back to the end of the data. An empty range still gets a file with a valid
    // header, so the piece numbers stay in step with the markers.
    const int64_t markers[] = {1000, 1000, 30000};
    ASSERT_EQ(SplitAtMarkerFrames(src, dir.File("p"), markers, 3, 0, nullptr), 1);
    const size_t sizes[] = {1000, 0, 19000, 0};
    for (int j = 0; j < 4; j++) {
        SCOPED_TRACE(j);
        const std::string piece = dir.File("p0" + std::to_string(j) + ".wav");
        EXPECT_EQ(std::filesystem::file_size(piece), kWaveHeaderBytes + sizes[j]);
        EXPECT_EQ(Soxi(dir, piece), std::to_string(sizes[j]) + " 1 22050 ");
    }
}

TEST(SplitAtMarkers, ACancelledOrFailedPieceIsNotLeftBehind)
{
    testsupport::TempDir dir;
    const WAVEFORMATEX f = platform::MakePcmFormat(44100, 16, 2);
    const int frames = 3 * kRangeBlockBytes / 4;
    const WaveSource src = testsupport::WriteWave(dir.File("in.wav"), f, Stereo16(frames, 0, 0));
    // The first piece is only 400 bytes, while the second takes nearly all of the three blocks, so
    // the cancel arrives while the second is still being written.
    const int64_t markers[] = {100};
    testsupport::ScriptedProgress cancel(2);
    EXPECT_EQ(SplitAtMarkerFrames(src, dir.File("c"), markers, 1, 1, &cancel), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("c00.wav")));   // finished before the cancel
    EXPECT_FALSE(std::filesystem::exists(dir.File("c01.wav")));

    testsupport::MessageCapture box;
    // First the target folder is missing, then the source file. Each failure returns 0 and shows
    // one message.
    EXPECT_EQ(WriteRangeFile(src, dir.File("none/x.wav"), 0, 10, src.dataLength, 0, nullptr), 0);
    WaveSource gone = src;
    gone.path = dir.File("gone.wav");
    EXPECT_EQ(WriteRangeFile(gone, dir.File("y.wav"), 0, 10, src.dataLength, 0, nullptr), 0);
    EXPECT_EQ(box.messages.size(), 2u);

    // A file shorter than its header says: the piece holds what was there, and says so.
    WaveSource longer = src;
    longer.dataLength = src.dataLength + 4000;
    // The range asks for 1000 frames that do not exist. This still counts as success, and the
    // header must give the frames really copied, not those asked for.
    ASSERT_EQ(WriteRangeFile(longer, dir.File("s.wav"), 0, frames + 1000, longer.dataLength, 0, nullptr), 1);
    EXPECT_EQ(Soxi(dir, dir.File("s.wav")), std::to_string(frames) + " 2 44100 ");
}

TEST(SplitAtMarkers, ChecksBeforeTheSplitAreTold)
{
    testsupport::TempDir dir;
    testsupport::MessageCapture box;
    // Channels count from 0, so 1 is the Channel2 of the message. The folder is made even though
    // this check fails, which the last PrepareSplit call below relies on.
    EXPECT_EQ(PrepareSplit(dir.File("a/basefile"), 1, 0, 100), 0);
    // 2^60 bytes is over a million terabytes, more than the free space of an ordinary disk.
    EXPECT_EQ(PrepareSplit(dir.File("b/basefile"), 0, 2, int64_t{1} << 60), 0);
    EXPECT_EQ(box.Texts(), (std::vector<std::string>{"Channel2 のマーカーはありません。", "ディスクスペースが足りません。"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a")));
    EXPECT_EQ(PrepareSplit(dir.File("a/basefile"), 0, 1, 100), 1);   // an existing folder is fine
    // Numbers are padded to two digits but not cut to them: 0 gives 00 and 100 keeps all three.
    EXPECT_EQ(SplitPieceName("/x/basefile", 100), "/x/basefile100.wav");
}
