// Conversions between bins, hertz, notes, samples and pixels; the tick rule; band boundaries;
// the level-range tracker.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "support/SharedGraphSuite.h"

#include "display/CDraw3DWave.h"
#include "platform/profile/Profile.h"

namespace {

// Checks the graph's arithmetic without painting anything: each test sets the fields of one graph
// by hand, calls a conversion or range method and compares the result with a value worked out from
// those fields. Most expectations come in pairs, an ordinary value and a degenerate one (zero
// rate, no bins, NaN, infinity, empty range), because the drawing code needs a usable number in
// both cases. The tests write to the graph directly, so they rely on the fixture's reset before
// each test and on setting pane, scale and range fields themselves before the call that reads
// them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class GraphMapping : public testsupport::SharedGraphSuite {
protected:
    // Puts back the rate, block align, bin counts and modes that tests below overwrite, such as
    // the rate of 0 and the block align of 0. Pane edges, scales and index ranges are not reset
    // here, so a test that needs them must set them.
    void SetUp() override
    {
        g = graph;
        g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
        g->BinCount = g->DataCount = 8192;
        g->FFTMemFlag = 0;
        g->DisplayMode = 0;
        g->YDSP2 = 1;
        g->RangeRefresh = 0;
    }
    CDraw3DWave* g = nullptr;
};


} // namespace

TEST_F(GraphMapping, HertzNotesAndBins)
{
    EXPECT_NEAR(CDrawWave::HzToNote(440.0), 57.0, 1e-6);
    EXPECT_NEAR(CDrawWave::HzToNote(16.3516), 0.0, 1e-4);
    EXPECT_EQ(CDrawWave::HzToNote(0.0), 0.0);
    EXPECT_EQ(CDrawWave::HzToNote(-5.0), 0.0);
    EXPECT_NEAR(CDrawWave::NoteToHz(57.0), 440.0, 1e-4);
    EXPECT_NEAR(CDrawWave::NoteToHz(69.0), 880.0, 1e-3);

    struct Case {
        double hz;
        double bin;
    };
    // Hertz to bin is 2 * bins * hz / rate, so 1000 Hz is bin 371.5, and the fraction is kept.
    // From half the rate upwards the result is held at 8191, the last index of 8192 bins, since
    // 22050 Hz would otherwise give 8192, one past the end. Negative and NaN input gives bin 0.
    const Case toBin[] = {{0.0, 0.0}, {-3.0, 0.0}, {kNaN, 0.0}, {1000.0, 2.0 * 8192 * 1000 / 44100},
                          {22049.0, 2.0 * 8192 * 22049 / 44100}, {22050.0, 8191.0}, {1e9, 8191.0}};
    for (const Case& c : toBin)
        EXPECT_DOUBLE_EQ(g->HzToBin(c.hz), c.bin) << c.hz;
    EXPECT_DOUBLE_EQ(g->BinToHz(8192), 22050.0);
    EXPECT_DOUBLE_EQ(g->BinToHz(1), 44100.0 / 16384);

    // The two methods treat a missing rate differently: the bin conversion falls back to 44100,
    // while the time conversion returns 0 seconds.
    g->DataFormat.nSamplesPerSec = 0;
    EXPECT_DOUBLE_EQ(g->HzToBin(1000.0), 2.0 * 8192 * 1000 / 44100) << "rate 0 is taken as 44100";
    EXPECT_EQ(g->SamplesToSeconds(44100), 0.0f);
    g->DataFormat.nSamplesPerSec = 48000;
    EXPECT_FLOAT_EQ(g->SamplesToSeconds(24000), 0.5f);
    g->BinCount = 0;
    EXPECT_EQ(g->BinToHz(10), 2000.0);
    EXPECT_EQ(g->HzToBin(1000.0), 0.0) << "without bins still an index";
}

TEST_F(GraphMapping, FrequencyAxisPositions)
{
    struct Case {
        int axis;
        int logHz;
        double bin;
        double expected;
    };
    const double binWidth = 44100.0 / 16384;
    // In these rows logHz matters for axis 1 alone, where it chooses between log10 of the hertz
    // and the note number. Axis 0 is the bin itself, and axes 3 and 4 give notes although logHz is
    // 1.
    const Case cases[] = {
        {0, 1, 100.0, 100.0},
        {1, 1, 0.0, std::log10(binWidth)},   // bin 0 is one bin's width on a logarithmic axis
        {1, 1, 100.0, std::log10(100 * binWidth)},
        {1, 0, 100.0, CDrawWave::HzToNote(100 * binWidth)},
        {3, 1, 0.0, CDrawWave::HzToNote(binWidth)},
        {4, 1, 163.47, CDrawWave::HzToNote(163.47 * binWidth)},
    };
    for (const Case& c : cases) {
        g->FFTMemFlag = c.axis;
        EXPECT_DOUBLE_EQ(g->BinToAxis(c.bin, c.logHz), c.expected) << c.axis << " " << c.bin;
    }
    double hz, bin;
    g->FFTMemFlag = 0;
    // The inverse direction returns hertz and bin together. On the linear axis position 100 is bin
    // 100; on a note axis 57 is 440 Hz, which is bin 163.47 at this width of 2.69 Hz.
    g->AxisToBinHz(100.0, hz, bin);
    EXPECT_DOUBLE_EQ(hz, 100 * binWidth);
    EXPECT_DOUBLE_EQ(bin, 100.0);
    g->FFTMemFlag = 2;
    g->AxisToBinHz(57.0, hz, bin);
    EXPECT_NEAR(hz, 440.0, 1e-4);
    EXPECT_NEAR(bin, 440.0 / binWidth, 1e-4);
}

TEST_F(GraphMapping, SamplesAndPixels)
{
    g->PaneLeft[0] = 100;
    g->PaneRight[0] = 500;
    g->PaneTop[0] = 10;
    g->PaneBottom[0] = 300;
    g->XScale[0] = 0.5;
    g->XOffset[0] = 100.0;
    // Frames are placed relative to the play position, here 4000 / 4 = 1000, so x = 100 + (frame -
    // 1000) * 0.5. Frame 999 falls at 99.5, just outside the pane, and -1 stands for "not drawn".
    g->BlockPosition = 4000;   // frame 1000 of 4-byte frames
    EXPECT_EQ(g->SampleToX(1000, 0, 1), 100);
    EXPECT_EQ(g->SampleToX(1801, 0, 1), 500);
    EXPECT_EQ(g->SampleToX(999, 0, 1), -1) << "a marker left of the pane is not drawn";
    EXPECT_EQ(g->SampleToX(1803, 0, 1), -1);
    // The inverse divides by the scale: (300 - 100) / 0.5 = 400 frames after the play position.
    // The position itself is not added, and x 0 would give -200, which is held at 0.
    EXPECT_EQ(g->XToSample(300, 0), 400) << "measured from the play position";
    EXPECT_EQ(g->XToSample(0, 0), 0) << "never before the start";
    EXPECT_EQ(g->FrameToBlockIndex(77), 77);
    EXPECT_EQ(g->FrameToBlockIndex(INT64_MIN), 0);
    // Subtracting the play frame from INT64_MIN does not fit in 64 bits, so the extreme values
    // must be handled without a plain integer subtraction.
    EXPECT_EQ(g->SampleToX(INT64_MIN, 0, 1), -1) << "a marker file may hold anything";
    EXPECT_EQ(g->SampleToX(INT64_MAX, 0, 1), -1);

    // Time runs down the pane of the 3-D display with frequency across.
    g->DisplayMode = 3;
    // The same mapping now yields a y that is tested against top 10 and bottom 300. Frame 1600
    // maps to 400, below the pane; frame 900 maps to 50, which counts as inside although it is
    // less than the left edge of 100.
    g->n3DDirection = 1;
    EXPECT_EQ(g->SampleToX(1600, 0, 1), -1);
    EXPECT_EQ(g->SampleToX(1200, 0, 1), 200);
    EXPECT_EQ(g->SampleToX(900, 0, 1), 50) << "a y inside the pane, whatever its left x";
    g->DisplayMode = 0;

    // A zero block align is taken as 4 and stored.
    g->DataFormat.nBlockAlign = 0;
    EXPECT_EQ(g->SampleToX(1000, 0, 1), 100);
    EXPECT_EQ(g->DataFormat.nBlockAlign, 4);

    // Mappings that make no sense give some coordinate, never undefined behaviour.
    for (double scale : {1e300, -1e300, kNaN, kInf}) {
        g->XScale[0] = scale;
        EXPECT_EQ(g->SampleToX(5000, 0, 1), -1) << scale;
        EXPECT_GE(g->XToSample(300, 0), 0) << scale;
    }
    // A zero scale cannot be divided by, so the inverse answers 0, while the forward mapping loses
    // its frame term and leaves the offset of 100.
    g->XScale[0] = 0.0;
    EXPECT_EQ(g->XToSample(300, 0), 0);
    EXPECT_EQ(g->SampleToX(5000, 0, 1), 100) << "XOffset alone without a scale";

    struct PixelCase {
        double v;
        int px;
    };
    // Half is added and the sum cut towards zero, so -1.7 becomes -1.2 and then -1, not -2. Values
    // are limited to a billion either way before that step, which is why the lower limit reads
    // -999999999: -1000000000 + 0.5 loses its fraction.
    const PixelCase pixels[] = {{1.4, 1},       {1.5, 2},        {-1.7, -1},         {0.0, 0},
                                {1e300, 1000000000}, {-1e300, -999999999}, {kInf, 1000000000}, {kNaN, 0}};
    for (const PixelCase& p : pixels)
        EXPECT_EQ(CDrawWave::ToPixel(p.v), p.px) << p.v;
}

TEST_F(GraphMapping, LevelMappingAndObliqueEdge)
{
    double scale, offset;
    // The maximum goes to the top pixel and y grows downwards, so the scale is negative: here -2
    // pixels a unit with offset 10.
    CDrawWave::LevelMapping(10, 210, 0.0, -100.0, scale, offset);
    EXPECT_DOUBLE_EQ(offset + scale * 0.0, 10.0);
    EXPECT_DOUBLE_EQ(offset + scale * -100.0, 210.0);
    // A flat range has no width to divide by. Widened by 1 each way it gives scale -100 and offset
    // 610.
    CDrawWave::LevelMapping(10, 210, 5.0, 5.0, scale, offset);   // drawn against 4 .. 6
    EXPECT_DOUBLE_EQ(offset + scale * 6.0, 10.0);
    EXPECT_DOUBLE_EQ(offset + scale * 4.0, 210.0);

    g->PaneLeft[1] = 100;
    g->PaneTop[1] = 50;
    g->PaneBottom[1] = 250;
    // Without a shift the edge runs at 45 degrees from the top left corner: y 70 is 20 below the
    // top, so x is 100 + 20. With a shift it runs from the bottom left corner instead, as below.
    g->PaneShift[1] = 0;
    EXPECT_EQ(g->ObliqueEdgeX(70, 1), 120);
    g->PaneShift[1] = 100;   // from (100, 250) up to (200, 50)
    EXPECT_EQ(g->ObliqueEdgeX(250, 1), 100);
    EXPECT_EQ(g->ObliqueEdgeX(150, 1), 150);
    EXPECT_EQ(g->ObliqueEdgeX(50, 1), 200);
}

TEST_F(GraphMapping, TickSteps)
{
    struct Case {
        double a, b;
        double step, first;
    };
    // The first tick is the lowest multiple of the step inside the range: -95 .. -3 with step 10
    // starts at -90, and 3 .. 97 at 10. Swapped ends give the same answer as ordered ones.
    const Case cases[] = {
        {0.0, 4.34, 0.5, 0.0},      {-100.0, 0.0, 10.0, -100.0}, {-95.0, -3.0, 10.0, -90.0},
        {0.0, 0.25, 0.05, 0.0},     {4.34, 0.0, 0.5, 0.0},       {0.0, 22050.0, 2000.0, 0.0},
        {3.0, 97.0, 10.0, 10.0},    {0.0, 1.0, 0.1, 0.0},        {0.0, 2.0, 0.2, 0.0},
        {-1.0, 1.0, 0.2, -1.0},     {0.31, 0.39, 0.01, 0.31},
        // Equal ends and ends that are no numbers still give a usable step.
        {5.0, 5.0, 1.0, 5.0},       {kNaN, 1.0, 1.0, 0.0},       {0.0, kInf, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        double step = 0, first = 0;
        CDrawWave::GetTickStep(c.a, c.b, step, first);
        EXPECT_NEAR(step, c.step, 1e-12 * c.step) << c.a << " .. " << c.b;
        EXPECT_NEAR(first, c.first, 1e-9) << c.a << " .. " << c.b;
    }
    // Ranges far from 0 against their width, and huge ones, end at once with a tick in range.
    const double far[][2] = {{1e15, 1e15 + 1.0}, {-1e15 - 1.0, -1e15}, {-1e300, 1e300}, {1e-300, 2e-300},
                             {-1.7e308, 1.7e308}, {1e17, 1e17 + 16.0}, {-1e300, -1e300 * (1 - 1e-16)}};
    for (const auto& r : far) {
        double step = 0, first = 0;
        CDrawWave::GetTickStep(r[0], r[1], step, first);
        EXPECT_GT(step, 0.0);
        EXPECT_TRUE(std::isfinite(step));
        EXPECT_GE(first, r[0] - step);
        EXPECT_LE(first, r[1] + step);
        // A drawing loop that adds the step to the tick would never end if the sum rounded back to
        // the same value.
        EXPECT_GT(first + step, first) << "a walk over the range moves";
        EXPECT_LE(step, std::max(std::fabs(r[0]), std::fabs(r[1]))) << "and takes more than one tick";
    }
}

TEST_F(GraphMapping, BandBoundaries)
{
    // Converts to notes and back so that the expectations can be read in hertz. Direction 1 asks
    // for the upper edge of the band holding f, -1 for its lower edge, and 0 for the next centre
    // above f: 1000 gives 2000, but 900 gives 1000.
    auto hz = [&](double f, int kind, int dir) { return CDrawWave::NoteToHz(g->BandBoundaryNote(CDrawWave::HzToNote(f), kind, dir)); };
    const double r = std::pow(2.0, 0.5);
    EXPECT_NEAR(hz(1000.0, 1, 1), 1000.0 * r, 1e-6);
    EXPECT_NEAR(hz(1000.0, 1, -1), 500.0 * r, 1e-6);
    EXPECT_NEAR(hz(1000.0, 1, 0), 2000.0, 1e-6);
    EXPECT_NEAR(hz(900.0, 1, 0), 1000.0, 1e-6) << "the band's own centre when below it";
    EXPECT_NEAR(hz(1000.0, 2, 1), 1000.0 * std::pow(2.0, 1.0 / 6), 1e-6);
    EXPECT_NEAR(hz(40000.0, 1, 1), 22000.0, 1e-6) << "above the last lower edge";
    // Kinds without a band table get the same 22000 Hz answer as frequencies outside the tables,
    // so a caller receives a finite note in each of these cases.
    EXPECT_NEAR(hz(1000.0, 0, 1), 22000.0, 1e-6);
    EXPECT_NEAR(hz(1000.0, 7, -1), 22000.0, 1e-6);
    EXPECT_NEAR(hz(0.01, 3, -1), 22000.0, 1e-6) << "below the first band";
    EXPECT_NEAR(CDrawWave::NoteToHz(g->BandBoundaryNote(kNaN, 1, 1)), 22000.0, 1e-6);
}

TEST_F(GraphMapping, RangeHoldBlocks)
{
    struct Case {
        uint32_t rate;
        int mode;
        int count;
        int blocks;
    };
    // The first two rows show the role of the mode: the waveform holds for 2 * 44100 / 4096 =
    // 21.5, cut to 21 blocks, and mode 1 for half that time, 10 blocks. In the last row a block is
    // longer than the hold time, and the result is still 1, not 0.
    const Case cases[] = {
        {44100, 0, 4096, 21}, {44100, 1, 4096, 10}, {11025, 0, 1024, 21}, {22050, 3, 1024, 21},
        {48000, 0, 4096, 2},  {96000, 4, 512, 10},  {44100, 0, 100, 21},  {44100, 1, 1 << 20, 1},
    };
    for (const Case& c : cases) {
        g->DataFormat.nSamplesPerSec = c.rate;
        g->DisplayMode = c.mode;
        g->DataCount = c.count;
        EXPECT_EQ(g->RangeHoldBlocks(), c.blocks) << c.rate << " " << c.mode << " " << c.count;
    }
}

TEST_F(GraphMapping, ShownRangeWidensAtOnceAndNarrowsAfterTheHold)
{
    g->DataCount = 4096;   // 21 blocks at 44100 Hz in the waveform
    // Maxima start far below and minima far above real levels, so the first block replaces all of
    // them.
    g->ShownMax = g->RunMax = -1e20;
    g->ShownMin = g->RunMin = 1e20;
    g->RunCount = 0;
    g->TrackShownRange(50.0, -50.0);
    EXPECT_EQ(g->ShownMax, 50.0);
    EXPECT_EQ(g->ShownMin, -50.0);
    g->TrackShownRange(80.0, -10.0);
    EXPECT_EQ(g->ShownMax, 80.0) << "widens at once";
    EXPECT_EQ(g->ShownMin, -50.0);
    int narrowedAt = 0;
    for (int block = 1; block <= 40 && !narrowedAt; ++block) {
        // The maximum creeps up by 0.01 a block so that the result tells which blocks were
        // counted: 20.22 is block 22's own value. The earlier 80 and -50 must have left the
        // running extremes, or the range could not narrow.
        g->TrackShownRange(20.0 + block * 0.01, -20.0);
        if (g->ShownMax < 80.0)
            narrowedAt = block;
    }
    EXPECT_EQ(narrowedAt, 22) << "after 21 blocks without a widening";
    EXPECT_NEAR(g->ShownMax, 20.22, 1e-9) << "to the extremes seen meanwhile";
    EXPECT_EQ(g->ShownMin, -20.0);

    // A refresh request: the next two blocks take their own extremes, the third tracks again.
    g->RangeRefresh = 1;
    g->RunMax = -1e20;
    g->RunMin = 1e20;
    g->TrackShownRange(5.0, -5.0);
    EXPECT_EQ(g->ShownMax, 5.0);
    EXPECT_EQ(g->RangeRefresh, 2);
    g->TrackShownRange(3.0, -1.0);
    EXPECT_EQ(g->ShownMax, 3.0);
    EXPECT_EQ(g->ShownMin, -1.0);
    EXPECT_EQ(g->RangeRefresh, 0);
    // This block lies within 3 .. -1, so the range stays; had the refresh still been active it
    // would have become 2 .. -0.5.
    g->TrackShownRange(2.0, -0.5);
    EXPECT_EQ(g->ShownMax, 3.0);
    EXPECT_EQ(g->ShownMin, -1.0);
}

TEST_F(GraphMapping, ChannelAndSpectrumRanges)
{
    for (int i = 0; i < 100; ++i) {
        g->ChannelBuf1[i] = static_cast<float>(i % 10) - 3.0f;   // -3 .. 6
        g->ChannelBuf2[i] = static_cast<float>(-i);
        g->HoldBuf1[i] = 9.0f;
        g->HoldBuf2[i] = -200.0f;
    }
    g->IndexStart[0] = 2;
    g->IndexEnd[0] = 40;
    g->IndexStart[1] = 10;
    g->IndexEnd[1] = 20;
    double max, min;
    g->YDSP2 = 1;
    g->GetChannelRange(g->ChannelBuf1, 0, max, min);
    EXPECT_EQ(max, 6.0);
    EXPECT_EQ(min, -3.0);
    g->YDSP2 = 0;
    g->GetChannelRange(g->ChannelBuf1, 0, max, min);
    EXPECT_EQ(min, 0.0) << "a linear level axis starts at 0";
    // The end now lies before the start at 2, so the maximum is the value at the start index, 2 -
    // 3 = -1. The linear axis still forces the minimum to 0, which here is above the maximum.
    g->IndexEnd[0] = 1;   // empty: the first value
    g->GetChannelRange(g->ChannelBuf1, 0, max, min);
    EXPECT_EQ(max, -1.0);
    EXPECT_EQ(min, 0.0);
    g->IndexEnd[0] = 40;

    g->YDSP2 = 1;
    g->Channel1Shown = g->Channel2Shown = 1;
    g->DisplayMode = 1;
    g->HoldFlag = 1;
    g->GetSpectrumRange(max, min);
    EXPECT_EQ(max, 9.0) << "hold curves are in view";
    EXPECT_EQ(min, -200.0);
    // The 3-D display leaves the hold curves out even with HoldFlag set. The maximum 6 comes from
    // channel 1, the minimum -20 from channel 2 at index 20, the end of its own index range.
    g->DisplayMode = 3;
    g->GetSpectrumRange(max, min);
    EXPECT_EQ(max, 6.0);
    EXPECT_EQ(min, -20.0);
    // With channel 1 hidden only channel 2 counts, and its highest value in 10 .. 20 is -10 at
    // index 10.
    g->Channel1Shown = 0;
    g->GetSpectrumRange(max, min);
    EXPECT_EQ(max, -10.0);

    g->Channel1Shown = 1;
    g->DisplayMode = 0;
    // The largest magnitude of both channels is taken for both ends: channel 1 spans -3 .. 6 and
    // channel 2 -20 .. -10, so 20 decides.
    g->GetWaveRange(max, min);
    EXPECT_EQ(max, 20.0) << "symmetric about 0";
    EXPECT_EQ(min, -20.0);
    g->Channel1Shown = 1;
    g->Channel2Shown = 1;
}
