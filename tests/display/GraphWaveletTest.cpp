// The wavelet display over a device with fixed text metrics: the rows the block's rate and length
// allow (without lowering the stored levels), the band texts, the two curve styles, the areas of
// one and two channels, and rows that never read past their values.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/LoggedDevice.h"
#include "support/Pcm16.h"
#include "support/SharedGraphSuite.h"

#include "display/CDraw3DWave.h"
#include "platform/gdi/CDC.h"

namespace {

constexpr int kCw = 8;
constexpr int kCh = 16;
constexpr double kPi = 3.14159265358979323846;

using testsupport::LoggedDevice;
using testsupport::Pcm16;

class GraphWavelet : public testsupport::SharedGraphSuite {
protected:
    void SetUp() override
    {
        g = graph;
        g->DisplayMode = 2;
        g->ChannelMode = 1;
        g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
        g->SetGraphRect(0, 0, 800, 600);
        g->StartLevel = 1;
        g->EndLevel = 15;
        g->GraphMethod = 1;
        g->Wavelet = 5;
        g->CommonScaleFlg = 0;
        g->bAutoWaveletScaleFlg = 1;
        g->WaveFitFlg = 1;
        g->MaxRange = 93;
        g->WaveRange = 93;
        g->SecFlg = 1;
        g->MarkerTable = MarkerTableRecord{};
        g->BlockPosition = 0;
        std::fill(std::begin(g->LevelMax), std::end(g->LevelMax), -1e20);
        std::fill(std::begin(g->LevelRunMax), std::end(g->LevelRunMax), -1e20);
        std::fill(std::begin(g->LevelMin), std::end(g->LevelMin), 1e20);
        std::fill(std::begin(g->LevelRunMin), std::end(g->LevelRunMin), 1e20);
        g->ShownMax = g->RunMax = -1e20;
        g->ShownMin = g->RunMin = 1e20;
        g->Analysed = 1;
    }
    void AnalyzeTones(int rate, int frames)
    {
        g->DataFormat = platform::MakePcmFormat(rate, 16, 2);
        auto b = Pcm16(frames, [&](int i) { return 50 * std::sin(2 * kPi * 1000.0 * i / rate); },
                       [&](int i) { return 30 * std::sin(2 * kPi * 300.0 * i / rate); });
        ASSERT_EQ(g->Analyze(b.data(), static_cast<int>(b.size())), 1);
    }
    // Each row is one framed rectangle.
    static int Rows(const LoggedDevice& d) { return static_cast<int>(d.Ops(DrawOp::Rectangle).size()); }

    CDraw3DWave* g = nullptr;
};


// The rows as they were drawn sample by sample: every sample's column from the mapping, a point or
// a bar at every change of column, one line call per bar. The faster drawing must give the same
// picture and the same lines.
void SampleWalkCurve(CDC* dc, const CDraw3DWave& g, int x0, int top, int x1, int bottom, const float* values,
                     int count, double max, double min, bool isLevel)
{
    CPen pen(PS_SOLID, 1, 0x00FF00);
    CPen* oldPen = dc->SelectObject(&pen);
    if (max == min) {
        max += 1;
        min -= 1;
    }
    auto toPixel = [](double v) { return CDrawWave::ToPixel(v); };
    auto yOf = [&](double v) { return std::clamp(toPixel(bottom - (v - min) * (bottom - top) / (max - min)), top, bottom); };
    auto line = [&](int ax, int ay, int bx, int by) {
        dc->MoveTo(ax, ay);
        dc->LineTo(bx, by);
    };
    double s;
    const int last = g.LastShownIndex(count, s);
    auto xOf = [&](int j) { return toPixel(x0 + j * double(x1 - x0) / s); };
    if (last >= 0 && (!isLevel || g.GraphMethod != 1)) {
        if (s <= 1) {
            line(x0, yOf(values[0]), x1, yOf(values[0]));
        } else {
            std::vector<POINT> points;
            int xc = xOf(0);
            points.push_back(POINT{xc, yOf(values[0])});
            float hi = values[0], lo = values[0];
            for (int j = 1; j <= last; ++j) {
                const float v = values[j];
                const int x = xOf(j);
                if (x == xc) {
                    hi = std::max(hi, v);
                    lo = std::min(lo, v);
                    continue;
                }
                if (hi != lo) {
                    points.push_back(POINT{xc, yOf(hi)});
                    points.push_back(POINT{xc, yOf(lo)});
                }
                points.push_back(POINT{x, yOf(v)});
                xc = x;
                hi = lo = v;
            }
            points.push_back(POINT{x1, points.back().y});
            dc->Polyline(points.data(), static_cast<int>(points.size()));
        }
    } else if (last >= 0) {
        const int zero = yOf(0);
        line(x0, zero, x1, zero);
        int xc = xOf(1);
        float hi = values[0], lo = values[0];
        int held = 1;
        for (int j = 1; j <= last && s > 0; ++j) {
            const float v = values[j];
            const int x = xOf(j + 1);
            if (x == xc) {
                hi = std::max(hi, v);
                lo = std::min(lo, v);
                ++held;
                continue;
            }
            if (x <= x1) {
                if (held > 1) {
                    line(x, zero, x, yOf(hi));
                    line(x, zero, x, yOf(lo));
                } else {
                    line(x, zero, x, yOf(v));
                }
            }
            xc = x;
            hi = lo = v;
            held = 1;
        }
    }
    dc->SelectObject(oldPen);
}

} // namespace

TEST_F(GraphWavelet, RowsFollowWhatTheBlockHoldsAndTheStoredLevelsStay)
{
    struct Case {
        int rate, frames, start, end;
        int rows;
        const char* lower;   // the band texts of the first level row
        const char* upper;
    };
    const Case cases[] = {
        {44100, 4096, 1, 15, 13, "11K - ", "22KHz"},      // 12 levels fit 4096 frames
        {48000, 8192, 1, 15, 14, "12K - ", "24KHz"},      // 48 kHz stops at 13
        {192000, 32768, 1, 15, 16, "48K - ", "96KHz"},    // no limit of its own
        {22050, 8192, 2, 6, 6, "2.8K - ", "5.5KHz"},
        {11025, 1024, 1, 15, 11, "2.8K - ", "5.5KHz"},    // 10 levels fit 1024 frames
        {44100, 4096, 14, 15, 2, "5 - ", "11Hz"},         // both lowered to level 12
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rate << " Hz, " << k.frames << " frames, levels " << k.start << ".."
                                        << k.end);
        g->StartLevel = k.start;
        g->EndLevel = k.end;
        AnalyzeTones(k.rate, k.frames);
        LoggedDevice d(800, 600, kCw, kCh);
        g->Paint(&d.dc);
        EXPECT_EQ(Rows(d), k.rows);
        const std::vector<std::string> texts = d.Texts();
        auto at = std::find(texts.begin(), texts.end(), "Wave");
        ASSERT_NE(at, texts.end());
        ASSERT_LT(at + 2, texts.end());
        EXPECT_EQ(at[1], k.lower);
        EXPECT_EQ(at[2], k.upper);
        EXPECT_EQ(g->StartLevel, k.start);
        EXPECT_EQ(g->EndLevel, k.end);
        // Rows stack without overlapping, from the title line to two lines above the bottom.
        EXPECT_EQ(g->RowTop[0], kCh);
        EXPECT_EQ(g->RowBottom[k.rows - 1], 600 - 2 * kCh);
        for (int r = 1; r < k.rows; ++r)
            EXPECT_EQ(g->RowTop[r], g->RowBottom[r - 1] + 4);
    }
    // Reversed levels (the page stores them in order; a profile may not): the signal row and one
    // row per level between them, none at all when the last level lies two or more below the first.
    for (auto [start, end, rows] : {std::tuple{4, 3, 1}, std::tuple{9, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << "levels " << start << ".." << end);
        g->StartLevel = start;
        g->EndLevel = end;
        AnalyzeTones(44100, 4096);
        LoggedDevice d(800, 600, kCw, kCh);
        g->Paint(&d.dc);
        EXPECT_EQ(Rows(d), rows);
    }
}

TEST_F(GraphWavelet, LevelRowsAreBarsOrLinesTheSignalRowAlwaysALine)
{
    AnalyzeTones(44100, 4096);
    for (int method : {0, 1}) {
        g->GraphMethod = method;
        LoggedDevice d(800, 600, kCw, kCh);
        g->Paint(&d.dc);
        const size_t curves = d.Ops(DrawOp::Polyline).size();
        if (method == 1) {
            EXPECT_EQ(curves, 1u);   // the signal row
            // Bars stand on the zero line of their row.
            int bars = 0;
            for (const DrawOp& op : d.Ops(DrawOp::Line))
                bars += op.x1 == op.x2 && op.color == g->SpecColor0;
            EXPECT_GT(bars, 500);
        } else {
            // Levels of three or more values are curves; the coarser ones a flat line.
            EXPECT_EQ(curves, 1u + 10u);
        }
    }
}

TEST_F(GraphWavelet, ChannelAreasTitlesAndLabelsOfTwoChannels)
{
    g->ChannelMode = 0;
    AnalyzeTones(44100, 4096);
    g->MarkerTable.Count[0] = 1;
    g->MarkerTable.Position[0][0] = 2048;
    LoggedDevice d(800, 600, kCw, kCh);
    g->Paint(&d.dc);
    const int m = ((8 * kCw) + (800 - 10 * kCw)) / 2;
    EXPECT_EQ(g->PaneLeft[0], 8 * kCw);
    EXPECT_EQ(g->PaneRight[0], m - 5);
    EXPECT_EQ(g->PaneLeft[1], m + 5);
    EXPECT_EQ(g->PaneRight[1], 800 - 10 * kCw);
    EXPECT_EQ(g->PaneTop[1], g->RowTop[0]);
    EXPECT_EQ(g->PaneBottom[1], g->RowBottom[0]);
    EXPECT_TRUE(d.HasText("Channel-1 (Left)"));
    EXPECT_TRUE(d.HasText("Channel-2 (Right)"));
    const std::vector<std::string> texts = d.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Original"), 1);   // band texts on the right only
    int valueLabels = 0;
    for (const DrawOp& op : d.Ops(DrawOp::Text))
        valueLabels += op.align == (TA_RIGHT | TA_TOP) && op.x1 == g->PaneLeft[0];
    EXPECT_EQ(valueLabels, 2 * 13);   // on the left only
    EXPECT_TRUE(d.HasText("sec"));
    // The marker line stands in the middle of channel 1's signal row.
    const int x = g->SampleToX(2048, 0, 1);
    EXPECT_NEAR(x, (g->PaneLeft[0] + g->PaneRight[0]) / 2, 1);
    int red = 0;
    for (const DrawOp& op : d.Ops(DrawOp::Line))
        red += op.color == 0x0000FF && op.x1 == x && op.y1 == g->RowTop[0] && op.y2 == g->RowBottom[0];
    EXPECT_EQ(red, 1);
}

TEST_F(GraphWavelet, RowsReadNoValueBeyondTheirCountAndAFlatRangeIsWidened)
{
    // A shown part just under the whole window: (count + 1) x 4096.5 / 4097 lies between count and
    // count + 1, which would take the value just past the row's count.
    const int count = 4096;
    g->DataCount = count;
    g->WaveRange = g->MaxRange * 4096.5 / 4097.0;
    std::vector<float> values(count + 1, 0.0f);
    values[count] = 100.0f;
    LoggedDevice d(800, 200, kCw, kCh);
    g->DrawBandCurve(&d.dc, 0, 10, 20, 700, 120, values.data(), count, 0.0, 0.0, false);
    const auto curves = d.Ops(DrawOp::Polyline);
    ASSERT_EQ(curves.size(), 1u);
    for (const POINT& p : curves[0].points)
        EXPECT_EQ(p.y, 70);   // level 0 in the middle of -1 .. 1
    EXPECT_EQ(curves[0].points.front().x, 10);
    EXPECT_EQ(curves[0].points.back().x, 700);
}

TEST_F(GraphWavelet, AutomaticRangesCoverTheSamplesTheRowsDraw)
{
    // Only the first half of the window is shown: the loud part after it must not set the range.
    g->WaveFitFlg = 0;
    g->WaveRange = g->MaxRange / 2.0;
    auto b = Pcm16(8192, [](int i) { return (i < 4400 ? 10 : 80) * std::sin(2 * kPi * 1000.0 * i / 44100); },
                   [](int) { return 0.0; });
    ASSERT_EQ(g->Analyze(b.data(), static_cast<int>(b.size())), 1);
    EXPECT_GT(g->ShownMax, 9.0);
    EXPECT_LT(g->ShownMax, 10.5);
    EXPECT_EQ(g->ShownMin, -g->ShownMax);
    const double quietLevel = g->LevelMax[4];   // level 5, 690 .. 1380 Hz at 44100 Hz, holds the tone
    SetUp();
    auto loud = Pcm16(8192, [](int i) { return 80 * std::sin(2 * kPi * 1000.0 * i / 44100); },
                      [](int) { return 0.0; });
    g->WaveFitFlg = 0;
    g->WaveRange = g->MaxRange / 2.0;
    ASSERT_EQ(g->Analyze(loud.data(), static_cast<int>(loud.size())), 1);
    EXPECT_GT(g->LevelMax[4], 4 * quietLevel);
}

TEST_F(GraphWavelet, SymmetricRangesRunFromTheLargerMagnitudeDown)
{
    // Flat samples and coefficients of one sign: the range is +M .. -M whatever the sign.
    struct Case { float sample, coefficient; int common; };
    const Case cases[] = {{-5, -3, 0}, {-5, -3, 1}, {2, 4, 0}, {2, 4, 1}, {-0.5f, 6, 0}};
    g->Channel1Shown = 1;
    g->Channel2Shown = 0;
    g->DataCount = 1024;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.sample << " / " << k.coefficient << ", common " << k.common);
        g->CommonScaleFlg = k.common;
        std::fill(g->ChannelBuf1, g->ChannelBuf1 + 1024, k.sample);
        std::fill(g->HoldBuf1, g->HoldBuf1 + 1024, k.coefficient);
        double hi, lo, levelMax[15] = {}, levelMin[15] = {};
        g->WaveletExtremes(hi, lo, levelMax, levelMin);
        EXPECT_EQ(hi, std::fabs(k.sample));
        EXPECT_EQ(lo, -std::fabs(k.sample));
        int first, last;
        g->ShownLevels(first, last);
        ASSERT_LE(first, last);
        for (int level = first; level <= last; ++level) {
            EXPECT_EQ(levelMax[level - 1], std::fabs(k.coefficient)) << "level " << level;
            EXPECT_EQ(levelMin[level - 1], -std::fabs(k.coefficient)) << "level " << level;
        }
    }
}

TEST_F(GraphWavelet, RowsDrawTheSamePixelsAndLinesAsASampleBySampleWalk)
{
    // Noise with flat stretches and single spikes, so that columns hold one value, equal values
    // and extremes far apart.
    std::vector<float> values(65536 + 1);
    uint32_t seed = 12345;
    for (size_t i = 0; i < values.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 16777216.0f * 200 - 100;
        values[i] = (i / 3000) % 3 == 1 ? 12.5f : (i % 977 == 0 ? 400.0f : noise);
    }
    // A value that is no number and values beyond any range, alone in their columns and among others.
    values[12345] = std::nanf("");
    values[20000] = std::numeric_limits<float>::infinity();
    values[33333] = -std::numeric_limits<float>::infinity();
    values[4500] = std::nanf("");
    struct Case {
        int count, x0, x1, method;
        double range;   // WaveRange / MaxRange
        bool isLevel;
        double max = 150.0, min = -120.0;   // the row's scale
    };
    const Case cases[] = {
        {65536, 10, 1590, 1, 1.0, true},  {65536, 10, 1590, 1, 1.0, false}, {32768, 10, 1590, 0, 1.0, true},
        {16384, 3, 700, 1, 0.37, true},   {4096, 10, 1590, 1, 1.0, true},   {1024, 10, 1590, 1, 1.0, true},
        {1024, 10, 1590, 0, 0.5, false},  {7, 10, 1590, 1, 1.0, true},      {7, 10, 1590, 0, 1.0, true},
        {3, 10, 1590, 1, 1.0, true},      {2, 10, 600, 0, 1.0, false},      {65536, 40, 40, 1, 1.0, true},
        {65536, 40, 40, 0, 1.0, false},   {5000, 100, 137, 1, 0.9, true},   {1, 10, 600, 1, 1.0, true},
        // Columns of one or two values, a row one column wide, and a part so short that a value
        // spans many columns.
        {1600, 10, 1590, 1, 1.0, true},   {1583, 10, 1590, 0, 1.0, false},  {65536, 10, 11, 1, 1.0, true},
        {65536, 10, 1590, 1, 0.003, true}, {65536, 10, 1590, 0, 0.003, false},
        // Scales that the values overrun at the top and the bottom, one of them upside down.
        {65536, 10, 1590, 1, 1.0, true, 40.0, -30.0},   {65536, 10, 1590, 0, 1.0, false, 40.0, -30.0},
        {8191, 7, 1201, 1, 1.0, true, 20.0, 5.0},       {2500, 10, 1590, 0, 0.8, true, -50.0, 60.0},
    };
    const int w = 1600, h = 160;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " values, x " << c.x0 << " .. " << c.x1 << ", method "
                                        << c.method << ", range " << c.range << (c.isLevel ? ", level" : ", signal")
                                        << ", scale " << c.max << " .. " << c.min);
        g->GraphMethod = c.method;
        g->MaxRange = 1000;
        g->WaveRange = 1000 * c.range;
        g->SpecColor0 = g->SpecColor1 = 0x00FF00;
        LoggedDevice now(w, h), walk(w, h);
        g->DrawBandCurve(&now.dc, 0, c.x0, 20, c.x1, 140, values.data(), c.count, c.max, c.min, c.isLevel);
        SampleWalkCurve(&walk.dc, *g, c.x0, 20, c.x1, 140, values.data(), c.count, c.max, c.min, c.isLevel);
        ASSERT_EQ(now.log.size(), walk.log.size());
        for (size_t i = 0; i < now.log.size(); ++i) {
            const DrawOp &a = now.log[i], &b = walk.log[i];
            EXPECT_TRUE(a.kind == b.kind && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 &&
                        a.points.size() == b.points.size())
                << "draw call " << i;
            for (size_t k = 0; k < std::min(a.points.size(), b.points.size()); ++k)
                ASSERT_TRUE(a.points[k].x == b.points[k].x && a.points[k].y == b.points[k].y) << "point " << k;
        }
        int differing = 0, drawn = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF p = now.dc.GetPixel(x, y);
                differing += p != walk.dc.GetPixel(x, y);
                drawn += p != 0;
            }
        EXPECT_EQ(differing, 0);
        if (c.x1 > c.x0) {
            EXPECT_GT(drawn, 0);
        }
    }
}

TEST_F(GraphWavelet, TheGraphCoversWhateverThePictureHeldBefore)
{
    // The graph is cleared only around its rows: painted over a picture of another colour, every
    // pixel must come out as it does over a graph cleared first, which is how the rows were drawn
    // before. Two channels and one, all levels and a few, bars and lines, a graph inside a larger
    // picture, and rows squeezed until they overlap.
    struct Case {
        int channelMode, start, end, method, frames;
        GraphRectangle rect;   // left, right, top, bottom
    };
    const Case cases[] = {
        {0, 1, 15, 1, 8192, {0, 800, 0, 600}},   {1, 1, 15, 0, 8192, {0, 800, 0, 600}},
        {2, 3, 8, 1, 4096, {37, 713, 21, 555}},  {0, 2, 6, 0, 16384, {5, 790, 3, 597}},
        {0, 1, 15, 1, 8192, {0, 800, 0, 90}},    {1, 1, 15, 1, 8192, {100, 260, 50, 300}},
    };
    const int w = 800, h = 600;
    const COLORREF before = 0x123456;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "channels " << c.channelMode << ", levels " << c.start << ".." << c.end
                                        << ", method " << c.method << ", graph " << c.rect.left << ".." << c.rect.right
                                        << " x " << c.rect.top << ".." << c.rect.bottom);
        g->ChannelMode = c.channelMode;
        g->StartLevel = c.start;
        g->EndLevel = c.end;
        g->GraphMethod = c.method;
        g->SetGraphRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        AnalyzeTones(44100, c.frames);
        g->MarkerTable.Count[0] = 1;
        g->MarkerTable.Position[0][0] = c.frames / 3;
        LoggedDevice over(w, h, kCw, kCh), cleared(w, h, kCw, kCh);
        over.dc.FillSolidRect(0, 0, w, h, before);
        cleared.dc.FillSolidRect(0, 0, w, h, before);
        cleared.dc.FillSolidRect(c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top,
                                 g->AppColor);
        g->Paint(&over.dc);
        g->Paint(&cleared.dc);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += over.dc.GetPixel(x, y) != cleared.dc.GetPixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(over.Count(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, before), 0);
    }
}
