// Blank detection over files: where the markers land, silences across a block boundary, the
// marker limit, cancel and a file that cannot be opened.
#include <gtest/gtest.h>

#include "support/ScriptedProgress.h"
#include "support/SharedGraphSuite.h"
#include "support/TempDir.h"
#include "support/WaveFiles.h"

namespace {

// 16-bit frames; each run is (frames, left value, right value). A loud run alternates the sign of
// its value frame by frame, so that its mean is 0 and the mean removal moves no silence.
struct Stretch {
    int frames;
    int left, right;
};

std::vector<uint8_t> Runs(const std::vector<Stretch>& runs, int channels)
{
    std::vector<uint8_t> b;
    for (const Stretch& r : runs)
        for (int i = 0; i < r.frames; i++)
            for (int c = 0; c < channels; c++) {
                const int v = (c == 0 ? r.left : r.right) * (i % 2 ? -1 : 1);
                b.push_back(static_cast<uint8_t>(v));
                b.push_back(static_cast<uint8_t>(v >> 8));
            }
    return b;
}

class BlankDetection : public testsupport::SharedGraphSuite {
protected:
    std::vector<int64_t> Markers(int c) const
    {
        return std::vector<int64_t>(graph->MarkerTable.Position[c], graph->MarkerTable.Position[c] + graph->MarkerTable.Count[c]);
    }
    testsupport::TempDir dir;
};

constexpr int kLoud = 16384;   // 50 %
// -60 dB is 0.1 % of full scale: 32.768 steps of 16-bit samples.
constexpr int kAtThreshold = 32;
constexpr int kAboveThreshold = 33;

} // namespace

TEST_F(BlankDetection, AMarkerLandsOnTheFrameAfterTheMinimumLength)
{
    const WAVEFORMATEX mono = platform::MakePcmFormat(44100, 16, 1);
    const int n = 44100;   // 1000 ms
    const WaveSource src = testsupport::WriteWave(dir.File("a.wav"), mono,
                                                  Runs({{100, kLoud, 0},
                                                        {n, 0, 0},                // exactly n: no marker
                                                        {100, kLoud, 0},
                                                        {n + 1, kAtThreshold, 0}, // at the threshold counts as silent
                                                        {50, kAboveThreshold, 0},
                                                        {n / 2, 0, 0},            // two short blanks with only
                                                        {10, kAtThreshold, 0},    // quiet samples between them
                                                        {n / 2 + 10, 0, 0},       // are one blank
                                                        {10, kLoud, 0}},
                                                       1));
    ASSERT_EQ(graph->DetectBlanks(src, -60, 1000, nullptr), 1);
    const int64_t second = 100 + n + 100;
    const int64_t third = second + n + 1 + 50;
    EXPECT_EQ(Markers(0), (std::vector<int64_t>{second + n, third + n}));
    EXPECT_EQ(graph->MarkerTable.Count[1], 0);
}

TEST_F(BlankDetection, SilenceAcrossABlockBoundaryInOneChannelOnly)
{
    const WAVEFORMATEX stereo = platform::MakePcmFormat(44100, 16, 2);
    const int blockFrames = CDraw3DWave::kBlankBlockBytes / 4;
    // Starts silent (the run starts armed: a marker at n), and a silence across the block boundary.
    const WaveSource src = testsupport::WriteWave(dir.File("b.wav"), stereo,
                                                  Runs({{5000, 0, kLoud},
                                                        {blockFrames - 5000 - 2000, kLoud, kLoud},
                                                        {40000, 0, kLoud},
                                                        {1000, kLoud, kLoud}},
                                                       2));
    testsupport::ScriptedProgress progress;
    ASSERT_EQ(graph->DetectBlanks(src, -60, 100, &progress), 1);   // n = 4410
    EXPECT_EQ(Markers(0), (std::vector<int64_t>{4410, blockFrames - 2000 + 4410}));
    EXPECT_EQ(graph->MarkerTable.Count[1], 0);
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_LE(progress.percents.back(), 100);
}

TEST_F(BlankDetection, AChannelTakesAtMostAHundredMarkers)
{
    std::vector<Stretch> runs;
    for (int i = 0; i < 150; i++) {
        runs.push_back({100, kLoud, kLoud});
        runs.push_back({100, 0, i < 30 ? 0 : kLoud});
    }
    const WaveSource src = testsupport::WriteWave(dir.File("c.wav"), platform::MakePcmFormat(44100, 16, 2), Runs(runs, 2));
    ASSERT_EQ(graph->DetectBlanks(src, -60, 1, nullptr), 1);   // n = 44
    ASSERT_EQ(graph->MarkerTable.Count[0], 100);
    EXPECT_EQ(graph->MarkerTable.Count[1], 30);
    EXPECT_EQ(graph->MarkerTable.Position[0][99], 99 * 200 + 100 + 44);
    EXPECT_EQ(graph->MarkerTable.InUse[0][99], 1);
}

TEST_F(BlankDetection, CancelKeepsWhatWasFoundAndAMissingFileChangesNothing)
{
    graph->MarkerTable = {};
    graph->MarkerTable.Count[1] = 1;
    graph->MarkerTable.Position[1][0] = 77;
    graph->MarkerTable.InUse[1][0] = 1;
    WaveSource missing{dir.File("none.wav"), platform::MakePcmFormat(44100, 16, 2), 82, 1000};
    EXPECT_EQ(graph->DetectBlanks(missing, -60, 100, nullptr), 0);
    EXPECT_EQ(graph->MarkerTable.Position[1][0], 77);

    const int blockFrames = CDraw3DWave::kBlankBlockBytes / 4;
    const WaveSource src = testsupport::WriteWave(dir.File("d.wav"), platform::MakePcmFormat(44100, 16, 2),
                                                  Runs({{10000, 0, 0}, {2 * blockFrames, kLoud, kLoud}}, 2));
    testsupport::ScriptedProgress cancel(1);
    EXPECT_EQ(graph->DetectBlanks(src, -60, 100, &cancel), 1);
    EXPECT_EQ(Markers(0), (std::vector<int64_t>{4410}));
    EXPECT_EQ(Markers(1), (std::vector<int64_t>{4410}));
}
