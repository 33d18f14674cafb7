// The two history displays over a device with fixed text metrics (8 x 16 pixels a character):
// the 3-D box layouts of both directions with one and two panes, the projection of the lines, the
// floating horizon, the live scroll, and the time-frequency chart's colours, tiling and scrolling.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LoggedDevice.h"
#include "support/SharedGraphSuite.h"

#include "display/CDraw3DWave.h"
#include "platform/gdi/CDC.h"
#include "sound/DocumentSound.h"
#include "sound/Levels.h"

namespace {

constexpr int kCw = 8;
constexpr int kCh = 16;

using testsupport::LoggedDevice;
using Box = CDraw3DWave::BoxGeometry;

class GraphHistory : public testsupport::SharedGraphSuite {
protected:
    void SetUp() override
    {
        g = graph;
        g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
        g->SetGraphRect(0, 0, 800, 400);
        g->ChannelMode = 0;
        g->DisplayMode = 3;
        g->n3DDirection = 1;
        g->dXFPar = 0.262;
        g->dYFPar = 0.134;
        g->FFTMemFlag = 1;
        g->Spector = 0;
        g->YDSP2 = 1;
        g->AutoFlag = 0;
        g->FFT16Max = 0;
        g->FFT16Min = -100;
        g->n3DColorFlag2 = 0;
        g->n3DFreqTime2 = g->n3DSpecTime = g->n3DOctTime = g->n3DMapTime = 100;
        g->FreqLeftMin = g->FreqRightMin = 1;
        g->FreqLeftMax = g->FreqRightMax = 22050;
        g->RotateActive = 0;
        g->bRelayout3D = g->bRelayoutChart = 1;
        g->BlockCount = 0;
        g->ChartBlockCount = 0;
        g->FromFile = 1;
        g->Analysed = 1;
        Spectrum(4096, [](int) { return -100.0; });
    }
    // A spectrum in both channels: level(bin) in dB.
    template <typename F>
    void Spectrum(int bins, F level)
    {
        g->DataCount = g->BinCount = bins;
        for (int i = 0; i < bins; ++i)
            g->ChannelBuf1[i] = g->ChannelBuf2[i] = static_cast<float>(level(i));
        g->UpdateBinRange();
        g->UpdateYRange();
    }
    // One block as the draw step paints it.
    void Block(LoggedDevice& d)
    {
        ++g->BlockCount;
        ++g->ChartBlockCount;
        g->Paint(&d.dc);
    }
    static int Lines(const std::vector<DrawOp>& ops, int from, int to)
    {
        int n = 0;
        for (size_t i = from; i < size_t(to) && i < ops.size(); ++i)
            n += ops[i].kind == DrawOp::Line;
        return n;
    }

    CDraw3DWave* g = nullptr;
};

void ExpectBox(const Box& got, const Box& want)
{
    EXPECT_EQ(got.XBackLeft, want.XBackLeft);
    EXPECT_EQ(got.XFrontLeft, want.XFrontLeft);
    EXPECT_EQ(got.XBackRight, want.XBackRight);
    EXPECT_EQ(got.XFrontRight, want.XFrontRight);
    EXPECT_EQ(got.YBackTop, want.YBackTop);
    EXPECT_EQ(got.YBackBase, want.YBackBase);
    EXPECT_EQ(got.YFrontTop, want.YFrontTop);
    EXPECT_EQ(got.YFrontBase, want.YFrontBase);
}

} // namespace

TEST_F(GraphHistory, BoxLayoutsOfBothDirectionsWithOneAndTwoPanes)
{
    struct Case {
        int direction;
        double xf;
        int channelMode;
        Box upper, lower;
        int frontStart, frontEnd;
        std::vector<std::string> captions;
    };
    // 800 x 400: panes from y 16 to 365 (two: to 172 and from 208), level walls 0.134 of a pane.
    const Case cases[] = {
        {1, 0.262, 1, {8, 146, 582, 720, 16, 62, 319, 365}, {8, 146, 582, 720, 16, 62, 319, 365}, 210, 720, {"Channel1"}},
        {1, 0.262, 0, {8, 146, 582, 720, 16, 36, 152, 172}, {8, 146, 582, 720, 208, 229, 344, 365}, 210, 720,
         {"Channel1", "Channel2"}},
        // The back to the right: the time labels stand right of the stack.
        {1, -0.5, 2, {327, 80, 792, 545, 16, 62, 319, 365}, {327, 80, 792, 545, 16, 62, 319, 365}, 80, 481, {"Channel2"}},
        {0, 0.262, 0, {80, 209, 663, 792, 16, 36, 152, 172}, {80, 209, 663, 792, 208, 229, 344, 365}, 0, 0,
         {"Channel1", "Channel2"}},
        // Time across cannot lean the other way: the factor is kept at 0.
        {0, -0.5, 1, {80, 80, 792, 792, 16, 62, 319, 365}, {80, 80, 792, 792, 16, 62, 319, 365}, 0, 0, {"Channel1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << k.direction << " factor " << k.xf << " channels "
                                        << k.channelMode);
        g->n3DDirection = k.direction;
        g->dXFPar = k.xf;
        g->ChannelMode = k.channelMode;
        g->bRelayout3D = 1;
        LoggedDevice d(800, 400, kCw, kCh);
        Block(d);
        ASSERT_EQ(g->bRelayout3D, 0);
        EXPECT_EQ(g->BlockCount, -1);   // the relayout block draws no line
        ExpectBox(g->Box[0], k.upper);
        ExpectBox(g->Box[1], k.lower);
        if (k.direction == 1) {
            EXPECT_EQ(g->XFrontStart, k.frontStart);
            EXPECT_EQ(g->XFrontEnd, k.frontEnd);
            EXPECT_EQ(g->PaneLeft[0], k.frontStart);
            EXPECT_EQ(g->PaneRight[0], k.frontEnd);
        } else {
            EXPECT_EQ(g->PaneLeft[0], k.upper.XFrontLeft);
            EXPECT_EQ(g->PaneShift[0], k.upper.XBackLeft - k.upper.XFrontLeft);
        }
        EXPECT_EQ(g->PaneTop[1], k.lower.YBackBase);
        EXPECT_EQ(g->PaneBottom[1], k.lower.YFrontBase);
        if (k.xf < 0 && k.direction == 0) {
            EXPECT_EQ(g->dXFPar, 0.0);
        }
        EXPECT_DOUBLE_EQ(g->dStepY, (k.upper.YBackBase - k.upper.YFrontBase) / 100.0);
        std::vector<std::string> captions;
        for (const DrawOp& op : d.Ops(DrawOp::Text))
            if (op.align == (TA_LEFT | TA_BOTTOM) && op.x1 == 2 * kCw)
                captions.push_back(op.text);
        EXPECT_EQ(captions, k.captions);
    }
}

// Projection factors from the profile far beyond what the rotation sets (or a hand-edited file
// allows) lay the box out as the nearest factor the rotation reaches, and lines are drawn in it.
TEST_F(GraphHistory, StoredFactorsBeyondTheRotationsRangeLayOutAsItsEnds)
{
    struct Case {
        int direction;
        double xf, yf;      // as stored
        double xEnd, yEnd;  // the ends of the range they lay out as
    };
    const Case cases[] = {
        {1, 1e20, 0.134, 1.0, 0.134},
        {1, -1e20, 1e20, -1.0, 1.0},
        {0, 1e20, 1e20, 1.0, 1.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << k.direction << " factors " << k.xf << ", " << k.yf);
        Box want[2];
        for (bool stored : {false, true}) {
            g->n3DDirection = k.direction;
            g->dXFPar = stored ? k.xf : k.xEnd;
            g->dYFPar = stored ? k.yf : k.yEnd;
            g->bRelayout3D = 1;
            g->BlockCount = 0;
            LoggedDevice d(800, 400, kCw, kCh);
            Block(d);
            ASSERT_EQ(g->bRelayout3D, 0);
            Block(d);   // and a line is drawn on it
            if (!stored) {
                want[0] = g->Box[0];
                want[1] = g->Box[1];
            } else {
                ExpectBox(g->Box[0], want[0]);
                ExpectBox(g->Box[1], want[1]);
            }
        }
    }
}

TEST_F(GraphHistory, ABoxThatDoesNotFitDrawsNothingAndTheNextBlockTriesAgain)
{
    LoggedDevice d(800, 400, kCw, kCh);
    g->SetGraphRect(0, 0, 60, 40);
    Block(d);
    EXPECT_EQ(g->bRelayout3D, 1);
    EXPECT_TRUE(d.Ops(DrawOp::Polygon).empty());
    g->dYFPar = -0.2;   // a negative factor from the profile
    g->SetGraphRect(0, 0, 800, 400);
    Block(d);
    EXPECT_EQ(g->bRelayout3D, 1);
    g->dYFPar = 0.134;
    Block(d);
    EXPECT_EQ(g->bRelayout3D, 0);
    EXPECT_EQ(d.Ops(DrawOp::Polygon).size(), 2u);   // the silhouettes of both panes
}

TEST_F(GraphHistory, ProjectionOfTheLines)
{
    // Frequency across, one pane, 100 lines over the depth 62 - 365 and the shift 8 - 146.
    g->ChannelMode = 1;
    LoggedDevice d(800, 400, kCw, kCh);
    Block(d);
    struct Line {
        int n, ox, oy;
    };
    for (Line k : {Line{0, 0, 0}, Line{50, -69, -152}, Line{99, -137, -302}}) {
        g->Layout3D(&d.dc);   // a fresh horizon: every line is seen whole
        g->BlockCount = k.n;
        const size_t before = d.log.size();
        g->DrawFileLine3D(&d.dc, 0, -100);
        // The line starts on its base at the front start moved back by its offsets.
        ASSERT_GT(d.log.size(), before);
        const DrawOp& first = d.log[before];
        EXPECT_EQ(first.x1, g->XFrontStart + k.ox) << k.n;
        EXPECT_EQ(first.y1, g->Box[0].YFrontBase + k.oy - 2) << k.n;
    }
    // Time across: each line from the back edge to the front edge, stepping right.
    g->n3DDirection = 0;
    g->bRelayout3D = 1;
    Block(d);
    struct Placement {
        int n, xs, xe;
    };
    for (Placement k : {Placement{0, 80, 209}, Placement{50, 372, 501}, Placement{100, 663, 792}}) {
        int xs, xe;
        g->GetTimeLinePlacement(k.n, 0, xs, xe);
        EXPECT_EQ(xs, k.xs) << k.n;
        EXPECT_EQ(xe, k.xe) << k.n;
    }
}

TEST_F(GraphHistory, TheHorizonHidesWhatLiesBelowEarlierLines)
{
    g->ChannelMode = 1;
    LoggedDevice d(800, 400, kCw, kCh);
    Block(d);
    auto drawn = [&](auto&& segment) {
        const size_t before = d.log.size();
        segment();
        std::vector<DrawOp> ops(d.log.begin() + before, d.log.end());
        return ops;
    };
    // A segment on a fresh horizon is drawn and becomes the horizon.
    auto ops = drawn([&] { g->DrawHiddenSegment(&d.dc, 300, 200, 400, 200, 0); });
    EXPECT_EQ(ops.size(), 100u);
    EXPECT_EQ(g->pHorizon[0][300], 200);
    EXPECT_EQ(g->pHorizon[0][400], 200);
    // Below it: nothing.
    EXPECT_TRUE(drawn([&] { g->DrawHiddenSegment(&d.dc, 300, 250, 400, 250, 0); }).empty());
    // Crossing it: only the part above, and the horizon rises there only.
    ops = drawn([&] { g->DrawHiddenSegment(&d.dc, 300, 150, 400, 300, 0); });
    ASSERT_FALSE(ops.empty());
    for (const DrawOp& op : ops)
        EXPECT_LE(std::max(op.x1, op.x2), 334);
    EXPECT_EQ(g->pHorizon[0][310], 165);
    EXPECT_EQ(g->pHorizon[0][350], 200);
    // Vertical: from the horizon up to the end that rises above it.
    ops = drawn([&] { g->DrawHiddenSegment(&d.dc, 350, 300, 350, 120, 0); });
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].y1, 200);
    EXPECT_EQ(ops[0].y2, 120);
    EXPECT_EQ(g->pHorizon[0][350], 120);
    // Outside the horizon's columns and for other panes nothing is drawn or written.
    EXPECT_TRUE(drawn([&] { g->DrawHiddenSegment(&d.dc, -50, 10, -10, 10, 0); }).empty());
    EXPECT_TRUE(drawn([&] { g->DrawHiddenSegment(&d.dc, 1610, 10, 1700, 10, 0); }).empty());
    EXPECT_TRUE(drawn([&] { g->DrawHiddenSegment(&d.dc, 300, 10, 400, 10, 2); }).empty());

    // Crafted file lines: a loud front line hides a quiet back line wherever it stands; a back
    // line with a peak above it shows the peak only.
    g->bRelayout3D = 1;
    g->BlockCount = 0;
    Block(d);
    Spectrum(4096, [](int) { return -10.0; });
    Block(d);   // line 0
    const int front0 = g->XFrontStart + 1, front1 = g->XFrontEnd - 1;
    Spectrum(4096, [](int) { return -100.0; });
    ops = drawn([&] { Block(d); });   // line 1
    for (const DrawOp& op : ops)
        if (op.kind == DrawOp::Line) {
            EXPECT_FALSE(std::min(op.x1, op.x2) >= front0 && std::max(op.x1, op.x2) <= front1)
                << op.x1 << "," << op.y1 << " " << op.x2 << "," << op.y2;
        }
    Spectrum(4096, [](int i) { return i >= 400 && i <= 440 ? 0.0 : -100.0; });
    ops = drawn([&] { Block(d); });   // line 2
    const double u0 = g->BinToAxis(g->IndexStart[0], 0), u1 = g->BinToAxis(g->IndexEnd[0], 0);
    auto xOf = [&](int bin) { return g->XFrontStart + (g->BinToAxis(bin, 0) - u0) * (g->XFrontEnd - g->XFrontStart) / (u1 - u0); };
    int inside = 0;
    for (const DrawOp& op : ops) {
        if (op.kind != DrawOp::Line || std::min(op.x1, op.x2) < front0 || std::max(op.x1, op.x2) > front1)
            continue;
        ++inside;
        EXPECT_GE(std::min(op.x1, op.x2), xOf(400) - 8);
        EXPECT_LE(std::max(op.x1, op.x2), xOf(440) + 8);
    }
    EXPECT_GT(inside, 2);
}

TEST_F(GraphHistory, TheLivePictureScrollsOneLineStepABlockAndNotWhileRotating)
{
    g->ChannelMode = 1;
    g->FromFile = 0;
    LoggedDevice d(800, 400, kCw, kCh);
    Block(d);
    const size_t start = d.log.size();
    for (int k = 0; k < 100; ++k)
        Block(d);
    int dxSum = 0, dySum = 0, scrolls = 0;
    for (size_t i = start; i < d.log.size(); ++i)
        if (d.log[i].kind == DrawOp::Scroll) {
            ++scrolls;
            dxSum += d.log[i].x1;
            dySum += d.log[i].y1;
            EXPECT_TRUE(d.log[i].y1 == -3 || d.log[i].y1 == -4) << d.log[i].y1;   // 3.03 pixels a line
        }
    EXPECT_EQ(scrolls, 100);
    // 100 lines span the depth, to a pixel.
    EXPECT_NEAR(dySum, g->Box[0].YBackBase - g->Box[0].YFrontBase, 1);
    EXPECT_NEAR(dxSum, g->Box[0].XBackLeft - g->Box[0].XFrontLeft, 1);
    // Each new line is a filled polygon in front.
    EXPECT_EQ(d.Ops(DrawOp::Polygon).size(), 1u + 100u);

    g->RotateActive = 1;
    const size_t during = d.log.size();
    Block(d);
    EXPECT_EQ(d.log.size(), during);
    g->RotateActive = 0;
}

TEST_F(GraphHistory, ValueToColorOverItsScale)
{
    struct Case {
        double v;
        COLORREF rgb;   // 0x00BBGGRR
    };
    for (Case k : {Case{0, 0xFF0000}, Case{255, 0xFFFF00}, Case{256, 0xFEFF00}, Case{510, 0x00FF00},
                   Case{511, 0x00FF01}, Case{765, 0x00FFFF}, Case{766, 0x00FEFF}, Case{1020, 0x0000FF},
                   Case{2000, 0x0000FF}, Case{-5, 0xFF0000}})
        EXPECT_EQ(CDraw3DWave::ValueToColor(k.v, 1020, 0), k.rgb) << k.v;
    EXPECT_EQ(CDraw3DWave::ValueToColor(-50, 0, -100), 0x00FF00u);   // the middle is green
    EXPECT_EQ(CDraw3DWave::ValueToColor(5, 5, 5), 0x00FF00u);         // a flat range is widened
}

TEST_F(GraphHistory, ChartColumnsTileTheWidthThenScrollItAtEveryColumnCount)
{
    g->DisplayMode = 4;
    g->ChannelMode = 1;
    g->FromFile = 0;
    // Chart from x 120 to 557: 437 pixels.
    g->SetGraphRect(0, 0, 637, 400);
    for (int columns : {50, 100, 1000}) {
        SCOPED_TRACE(testing::Message() << columns << " columns");
        g->n3DMapTime = columns;
        g->bRelayoutChart = 1;
        LoggedDevice d(800, 400, kCw, kCh);
        Block(d);
        const int left = g->Box[0].XBackLeft, right = g->Box[0].XFrontLeft;
        ASSERT_EQ(right - left, 437);
        int end = left;
        for (int n = 0; n < columns; ++n) {
            Block(d);
            EXPECT_EQ(g->PrevBandX[0][1], end);   // the column starts where the last one ended
            end = g->PrevBandX[0][0];
        }
        EXPECT_EQ(end, right);
        EXPECT_TRUE(d.Ops(DrawOp::Scroll).empty());
        // Full: every new column enters at the right, the picture scrolls by the columns' widths.
        const size_t full = d.log.size();
        const int more = 2 * columns;
        const int widest = 437 / columns + 1;
        for (int n = 0; n < more; ++n) {
            Block(d);
            EXPECT_GE(g->PrevBandX[0][1], right - widest);
        }
        int scrolled = 0;
        for (size_t i = full; i < d.log.size(); ++i)
            if (d.log[i].kind == DrawOp::Scroll) {
                EXPECT_LT(d.log[i].x1, 0);
                scrolled -= d.log[i].x1;
            }
        EXPECT_NEAR(scrolled, 437.0 * more / columns, 1.0);
    }
}

TEST_F(GraphHistory, AScrolledChartsTimeAxisIsTheOneAFreshLayoutOfItsColumnsDraws)
{
    // Each block's time is its place in the data, a tenth of a second after the block before.
    DocumentSound sound;
    g->Document = &sound;
    g->DisplayMode = 4;
    g->FromFile = 0;
    const int64_t step = g->DataFormat.nAvgBytesPerSec / 10;
    struct Case {
        int channelMode, columns, width, secFlg;
    };
    for (Case k : {Case{1, 100, 637, 1}, Case{0, 137, 800, 1}, Case{1, 50, 700, 0}, Case{0, 1000, 900, 1}}) {
        SCOPED_TRACE(testing::Message() << k.columns << " columns, width " << k.width << ", channels "
                                        << k.channelMode << ", seconds " << k.secFlg);
        g->ChannelMode = k.channelMode;
        g->n3DMapTime = k.columns;
        g->SecFlg = k.secFlg;
        g->SetGraphRect(0, 0, k.width, 400);
        // A layout, then the blocks from..to as the refresh thread paints them.
        auto chart = [&](LoggedDevice& d, int from, int to) {
            d.dc.SetDrawLog(nullptr);
            g->bRelayoutChart = 1;
            Block(d);
            for (int n = from; n < to; ++n) {
                g->BlockPosition = n * step;
                Block(d);
            }
        };
        const int blocks = k.columns + 300;
        LoggedDevice live(k.width, 400, kCw, kCh), fresh(k.width, 400, kCw, kCh);
        chart(live, 0, blocks);
        chart(fresh, blocks - k.columns, blocks);
        // The cells may lie a pixel apart; all around them the two pictures are the same.
        auto inPane = [&](int x, int y) {
            for (int p = 0; p < 2; ++p)
                if (g->PaneLeft[p] <= x && x < g->PaneRight[p] && g->PaneTop[p] <= y && y < g->PaneBottom[p])
                    return true;
            return false;
        };
        int differ = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < k.width; ++x)
                if (!inPane(x, y) && live.dc.GetPixel(x, y) != fresh.dc.GetPixel(x, y) && differ++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(differ, 0) << "first at " << firstX << ", " << firstY << "; the lowest pane ends at "
                             << g->Box[1].YBackBase << ", the chart at x " << g->Box[0].XFrontLeft;
    }
    g->Document = nullptr;
    g->SecFlg = 1;
    g->BlockPosition = 0;
    g->SetGraphRect(0, 0, 800, 400);
}

TEST_F(GraphHistory, ChartLayoutScaleAndCells)
{
    g->DisplayMode = 4;
    g->ChannelMode = 0;
    g->n3DMapTime = 100;
    LoggedDevice d(800, 400, kCw, kCh);
    Block(d);
    // Two panes split at the middle with a gap of two thirds of a line each way.
    EXPECT_EQ(g->PaneTop[0], 16);
    EXPECT_EQ(g->PaneBottom[0], 190 - 10);
    EXPECT_EQ(g->PaneTop[1], 190 + 10);
    EXPECT_EQ(g->PaneBottom[1], 365);
    EXPECT_TRUE(d.HasText("Ch1"));
    EXPECT_TRUE(d.HasText("Ch2"));
    EXPECT_TRUE(d.HasText("dB"));
    EXPECT_TRUE(d.HasText("-100.0"));
    // Every step of the scale has its label, the one level with the lower pane's caption too.
    for (int level = 0; level >= -100; level -= 10)
        EXPECT_TRUE(d.HasText(std::to_string(level) + ".0")) << level;
    // The bar: red at the top, blue at the bottom.
    EXPECT_EQ(d.dc.GetPixel(3 * kCw, 16), CDraw3DWave::ValueToColor(0, 0, -100));
    EXPECT_EQ(d.dc.GetPixel(3 * kCw, 365), CDraw3DWave::ValueToColor(-100, 0, -100));
    // A level above the range in the first bin colours its cell red; one cell per row at most.
    const int first = g->IndexStart[0];
    Spectrum(4096, [&](int i) { return i == first ? 20.0 : -200.0; });
    const size_t before = d.log.size();
    Block(d);
    int fills = 0;
    for (size_t i = before; i < d.log.size(); ++i)
        fills += d.log[i].kind == DrawOp::Fill;
    EXPECT_LE(fills, 2 * (365 - 16));
    const int x = g->PrevBandX[0][1];
    EXPECT_EQ(d.dc.GetPixel(x, g->PaneTop[0] + 1), 0x0000FFu);
    EXPECT_EQ(d.dc.GetPixel(x, g->PaneBottom[0] - 1), 0xFF0000u);
    // With the levels linear there is no dB caption.
    g->YDSP2 = 0;
    g->bRelayoutChart = 1;
    LoggedDevice e(800, 400, kCw, kCh);
    Block(e);
    EXPECT_FALSE(e.HasText("dB"));
    g->YDSP2 = 1;
}

TEST_F(GraphHistory, TheChartsLastBandEndsAtItsOwnUpperEdge)
{
    // 1/3 octave at 96 kHz: the last band, 25000 Hz, ends at 28061 Hz. A tone at 30 kHz lies in no
    // band: neither the last band's cells nor those above it take its colour.
    g->DisplayMode = 4;
    g->ChannelMode = 1;
    g->Spector = 2;
    g->DataFormat = platform::MakePcmFormat(96000, 16, 2);
    g->FreqLeftMin = g->FreqRightMin = 1;
    g->FreqLeftMax = g->FreqRightMax = 48000;
    const int toneBin = 30000 * 8192 / 96000;
    Spectrum(4096, [&](int i) { return i == toneBin ? -10.0 : -100.0; });
    LoggedDevice d(800, 400, kCw, kCh);
    Block(d);   // the layout
    Block(d);
    const double u0 = g->BinToAxis(g->IndexStart[0], 0), u1 = g->BinToAxis(g->IndexEnd[0], 0);
    auto rowOf = [&](double hz) {
        const int top = g->PaneTop[0], bottom = g->PaneBottom[0];
        return static_cast<int>(top + (CDrawWave::HzToNote(hz) - u0) * (bottom - top) / (u1 - u0) + 0.5);
    };
    const int x = g->PrevBandX[0][1];
    const COLORREF none = CDraw3DWave::ValueToColor(-100, 0, -100);
    for (double hz : {23000.0, 26000.0, 29000.0, 30000.0, 40000.0})
        EXPECT_EQ(d.dc.GetPixel(x, rowOf(hz)), none) << hz << " Hz";
    // Inside the table the tone keeps its band: at 20 kHz it colours the 20000 Hz band's cells.
    Spectrum(4096, [&](int i) { return i == 20000 * 8192 / 96000 ? -10.0 : -100.0; });
    Block(d);
    EXPECT_EQ(d.dc.GetPixel(g->PrevBandX[0][1], rowOf(20500)), CDraw3DWave::ValueToColor(-10, 0, -100));
    g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
}

TEST_F(GraphHistory, BandWalksEndAndStoresHoldEveryBandForAnyRangeRateAndPanePosition)
{
    // Rates whose upper bins lie past the last band of the tables, the finest table over its whole
    // range, and a picture whose left edge lies past half its right edge (a printed page with a
    // wide margin): no walk may run on, no store or horizon be overrun.
    struct Case {
        int rate, spector, left;
    };
    for (Case k : {Case{8000, 1, 0}, Case{44100, 2, 0}, Case{192000, 3, 0}, Case{192000, 1, 0}, Case{44100, 3, 900},
                   Case{96000, 3, 1200}}) {
        SCOPED_TRACE(testing::Message() << k.rate << " Hz, bands " << k.spector << ", left " << k.left);
        g->DataFormat = platform::MakePcmFormat(k.rate, 16, 2);
        g->Spector = k.spector;
        g->FreqLeftMin = g->FreqRightMin = 0;
        g->FreqLeftMax = g->FreqRightMax = k.rate;
        g->n3DFreqTime2 = g->n3DOctTime = g->n3DMapTime = 50;
        g->SetGraphRect(k.left, 0, 1600, 400);
        Spectrum(16384, [](int i) { return -100.0 + (i * 7 % 90); });
        for (int mode : {3, 4})
            for (int direction : {1, 0}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " direction " << direction);
                g->DisplayMode = mode;
                g->n3DDirection = direction;
                g->bRelayout3D = g->bRelayoutChart = 1;
                g->BlockCount = 0;
                LoggedDevice d(1600, 400, kCw, kCh);
                for (int n = 0; n <= 3; ++n)
                    Block(d);
                // The time-across box measures its oblique shift from the graph's left edge: far
                // from x 0 it leans backwards and is not drawn.
                if (!(mode == 3 && direction == 0 && k.left > 0)) {
                    EXPECT_GE(g->BlockCount, 2);
                }
            }
    }
    // The time-across ridges of the finest table keep a point for each of its bands in view, more
    // than 200 of them at this resolution.
    g->DataFormat = platform::MakePcmFormat(192000, 16, 2);
    g->SetGraphRect(0, 0, 1600, 400);
    g->Spector = 3;
    g->DisplayMode = 3;
    g->n3DDirection = 0;
    g->bRelayout3D = 1;
    g->BlockCount = 0;
    Spectrum(1 << 20, [](int i) { return -100.0 + (i * 7 % 90); });
    std::fill(&g->PrevBandX[0][0], &g->PrevBandX[0][0] + CDraw3DWave::kBandStore, 0);
    LoggedDevice d(1600, 400, kCw, kCh);
    Block(d);
    Block(d);
    EXPECT_EQ(g->bPrevLine[0], 1);
    EXPECT_NE(g->PrevBandX[0][205], 0);
    g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
}
