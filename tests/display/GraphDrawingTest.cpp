// The waveform and spectrum drawers over a device with fixed text metrics (8 x 16 pixels a
// character) and a log of its operations: pane layouts, labels and grid lines, the cost of the
// curves per pixel column, the octave bars and their rows, the pass table and the cursor.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/LoggedDevice.h"
#include "support/Pcm16.h"

#include "support/SharedGraphSuite.h"

#include "display/CDraw3DWave.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/CWindowPicture.h"
#include "platform/profile/Profile.h"
#include "sound/Levels.h"

namespace {

// The expected coordinates below follow from this cell size. With 8 x 16 characters on an 800 x
// 400 graph, a pane's left edge at 80 is ten characters in, and its top at 16 is one text row
// down. Changing either constant moves the expected rectangles and label distances.
constexpr int kCw = 8;
constexpr int kCh = 16;
constexpr double kPi = 3.14159265358979323846;

// Text measures kCw x kCh per character (the device's default).
using Device = testsupport::LoggedDevice;

using testsupport::Pcm16;

// The graph belongs to the base suite and is not built here, so what a test leaves in it can reach
// the next one. SetUp resets the display settings but not WindowDC, FrameColor or BlockPosition; a
// test that changes one of those puts it back at its end.
class GraphDrawing : public testsupport::SharedGraphSuite {
protected:
    void SetUp() override
    {
        g = graph;
        DbReference = 1.0;
        g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
        g->SetGraphRect(0, 0, 800, 400);
        g->ChannelMode = 0;
        g->DisplayMode = 1;
        g->FFTMemFlag = 0;
        g->Spector = 0;
        g->YDSP2 = 1;
        g->HoldFlag = 1;
        g->OverlayFlg = 0;
        g->n2ChMethod = 0;
        g->WaveLinear = 0;
        g->AutoFlag = 0;
        g->WaveAutoScaleFlg = 0;
        g->bPeakFindFlg = 0;
        g->bAverage = 0;
        g->WinFunc = 0;
        g->Zero = 0;
        g->SecFlg = 1;
        g->CursorState = 0;
        g->MarkerTable = MarkerTableRecord{};
        g->FreqLeftMin = g->FreqRightMin = 1;
        g->FreqLeftMax = g->FreqRightMax = 22050;
        // Lets Paint draw curves from buffers that Spectrum filled by hand, without a real
        // Analyze. With 0 it draws the frame alone, which the layout and axis tests rely on.
        g->Analysed = 1;
        g->ResetPeakHold();
        g->AverageRestart[0] = g->AverageRestart[1] = 1;
        // The limits are deliberately the wrong way round, the maximum far below the minimum. This
        // means that no range is known yet: any real level widens it, and until then the level
        // axis stays undrawn.
        g->ShownMax = g->RunMax = -1e20;
        g->ShownMin = g->RunMin = 1e20;
    }
    // A fake spectrum in both channels: bins count, level(bin) in dB.
    template <typename F>
    void Spectrum(int bins, F level)
    {
        // The bin count has to be set first, because UpdateBinRange limits its indices by it.
        g->DataCount = g->BinCount = bins;
        for (int i = 0; i < bins; ++i) {
            g->ChannelBuf1[i] = g->ChannelBuf2[i] = static_cast<float>(level(i));
            // The hold lies 3 dB above the live level, so that the two curves never coincide and a
            // readout tells which buffer it came from: a live -60 reads -57 from the hold.
            g->HoldBuf1[i] = g->HoldBuf2[i] = static_cast<float>(level(i) + 3);
        }
        g->UpdateBinRange();
        // This works out the shown range, so a test that wants its own axis, such as -100 to 0,
        // has to assign ShownMax and ShownMin after calling Spectrum.
        g->UpdateYRange();
    }
    int Analyze(const std::vector<uint8_t>& b) { return g->Analyze(b.data(), static_cast<int>(b.size())); }

    CDraw3DWave* g = nullptr;
};


// Copies the layout that the latest Paint left in the graph; before a Paint with the new settings
// it still describes the old panes.
RECT Pane(const CDrawWave* g, int p) { return RECT{g->PaneLeft[p], g->PaneTop[p], g->PaneRight[p], g->PaneBottom[p]}; }

// The comparisons are strict, so rectangles that only touch do not overlap: 0..40 and 40..80 give
// max left 40 < min right 40, which is false.
bool Overlap(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

// Checks the layout as a whole: one Paint works out the panes from the mode, the shown channels,
// the overlay and the two-channel method, and the legend has to follow the same choice.
TEST_F(GraphDrawing, PaneLayoutsAndLegends)
{
    struct Case {
        int mode, channelMode, overlay, method;
        RECT pane1, pane2;
        int twoPanes;
        std::vector<std::string> legend;
    };
    // With a single pane both pane slots hold the same rectangle, so code that addresses pane 1
    // still lands in the right place. Two spectrum panes are 216 - 184 = 32 pixels apart, two
    // waveform panes 210 - 190 = 20. The Lissajous pane is cut to a square: 432 - 80 = 352 = 368 -
    // 16.
    const Case cases[] = {
        {1, 0, 0, 0, {80, 16, 768, 184}, {80, 216, 768, 368}, 1, {"Channel-1", "Channel-2"}},
        {1, 0, 1, 0, {80, 16, 768, 368}, {80, 16, 768, 368}, 0, {"Channel-1", "Channel-2"}},
        {1, 1, 0, 0, {80, 16, 768, 368}, {80, 16, 768, 368}, 0, {"Channel-1"}},
        {1, 2, 0, 0, {80, 16, 768, 368}, {80, 16, 768, 368}, 0, {"Channel-2"}},
        {0, 0, 0, 0, {80, 16, 768, 190}, {80, 210, 768, 368}, 1, {"Channel-1", "Channel-2"}},
        {0, 0, 0, 2, {80, 16, 768, 368}, {80, 16, 768, 368}, 0, {"Channel-1 + Channel-2"}},
        {0, 0, 0, 3, {80, 16, 768, 368}, {80, 16, 768, 368}, 0, {"Channel-1 - Channel-2"}},
        {0, 0, 0, 4, {80, 16, 432, 368}, {80, 16, 432, 368}, 0, {"Lissajous's Figures"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << " channels " << k.channelMode << " overlay "
                                        << k.overlay << " method " << k.method);
        Device d(800, 400);
        g->DisplayMode = k.mode;
        g->ChannelMode = k.channelMode;
        g->OverlayFlg = k.overlay;
        g->n2ChMethod = k.method;
        g->Analysed = 0;   // the frame alone
        // With no analysis to supply a range, one is set by hand; the reset values would leave the
        // level axis out of the frame.
        g->ShownMax = 0;
        g->ShownMin = -100;
        g->Paint(&d.dc);
        EXPECT_EQ(g->CharWidth, kCw);
        EXPECT_EQ(g->CharHeight, kCh);
        EXPECT_EQ(g->TwoPanes, k.twoPanes);
        for (int p = 0; p < 2; ++p) {
            RECT want = p == 0 ? k.pane1 : k.pane2;
            RECT got = Pane(g, p);
            EXPECT_EQ(got.left, want.left) << p;
            EXPECT_EQ(got.top, want.top) << p;
            EXPECT_EQ(got.right, want.right) << p;
            EXPECT_EQ(got.bottom, want.bottom) << p;
        }
        // The legend stands on the pane's top edge, at its left.
        std::vector<std::string> legend;
        // The alignment tells the legends from the other texts: axis labels are right-aligned or
        // centred. Comparing the collected list also fixes the order, channel 1 before channel 2.
        for (const DrawOp& op : d.Ops(DrawOp::Text))
            if (op.align == (TA_LEFT | TA_BOTTOM)) {
                legend.push_back(op.text);
                // Only with two panes does channel 2 have a top edge of its own. In an overlay
                // both legends stand on the first pane's edge.
                EXPECT_EQ(op.box.bottom, op.text == "Channel-2" && k.twoPanes ? g->PaneTop[1] : g->PaneTop[0]);
            }
        EXPECT_EQ(legend, k.legend);
        // The pane's outline is its rectangle without the right and bottom edges (the
        // Lissajous figure's last grid line stands on its right edge).
        EXPECT_EQ(d.dc.GetPixel(g->PaneLeft[0], g->PaneTop[0] + 5), g->FrameColor);
        EXPECT_EQ(d.dc.GetPixel(g->PaneRight[0] - 1, g->PaneTop[0] + 5), g->FrameColor);
        if (k.method != 4)
            EXPECT_EQ(d.dc.GetPixel(g->PaneRight[0], g->PaneTop[0] + 5), g->AppColor);
        EXPECT_EQ(d.dc.GetPixel(g->PaneLeft[0] + 5, g->PaneBottom[0] - 1), g->FrameColor);
    }
}

TEST_F(GraphDrawing, LevelAndFrequencyLabelTexts)
{
    std::string t;
    struct Level { double v, step; const char* text; };
    // The step, not the value, decides the decimals: none at a step of 10, one at 2 or 5, two
    // below 1. A negative value that rounds to zero loses its sign, so -0.0001 at step 2 reads
    // "0.0 " and not "-0.0 ". The returned value is the one passed in, unrounded.
    for (Level k : {Level{-100, 10, "-100 "}, Level{2.5, 0.5, "2.50 "}, Level{-0.04, 0.05, "-0.04 "},
                    Level{-0.0001, 2, "0.0 "}, Level{-1e-17, 0.2, "0.00 "}, Level{12.25, 5, "12.2 "}}) {
        EXPECT_EQ(g->FormatLevelLabel(k.v, t, k.step), k.v);
        EXPECT_EQ(t, k.text) << k.v;
    }
    // Note axes count semitones, twelve to an octave, with 57 as A4: 57 = 4 x 12 + 9, and the
    // ninth semitone above C is A. A fraction is rounded to the nearest note, so 61.2 becomes 61,
    // C#5. The last argument puts a blank on each side.
    g->FFTMemFlag = 3;
    g->FormatFreqLabel(57, t, 0, 0);
    EXPECT_EQ(t, "A4");
    g->FormatFreqLabel(61.2, t, 0, 1);
    EXPECT_EQ(t, " C#5 ");
    // The same note numbers with syllable names: 57 is la and 48, an exact multiple of twelve, is
    // do, both in octave 4.
    g->FFTMemFlag = 2;
    g->FormatFreqLabel(57, t, 0, 0);
    EXPECT_EQ(t, "ﾗ4");
    g->FormatFreqLabel(48, t, 0, 0);
    EXPECT_EQ(t, "ド4");
    // This axis prints the rounded note number itself, so 56.6 reads 57.
    g->FFTMemFlag = 4;
    g->FormatFreqLabel(56.6, t, 0, 0);
    EXPECT_EQ(t, "57");
    // Half-decade ticks on the logarithmic Hz axis read 1, 3, 10, 30 ... and sit where their value is.
    g->FFTMemFlag = 1;
    const char* half[] = {"1", "3", "10", "30", "100", "300", "1.0 K", "3.0 K", "10.0K"};
    for (int k = 0; k < 9; ++k) {
        // The return value is the position of the rounded label, not of the tick asked for. For k
        // = 1 the tick 0.5 stands for 3.16 Hz, the text says 3, and the result is log10(3) =
        // 0.477, so that the grid line matches its label. The check turns the position back into
        // Hz and compares it with the text, times 1000 after a K.
        double p = g->FormatFreqLabel(k * 0.5, t, 0, 0);
        EXPECT_EQ(t, half[k]) << k;
        EXPECT_NEAR(std::pow(10.0, p), std::strtod(t.c_str(), nullptr) * (t.back() == 'K' ? 1000 : 1), 1e-6);
    }
    // With the third argument set, the value is taken as a note number and printed in Hz: 57 is
    // A4, 440 Hz. HzToNote makes the opposite conversion, so 4500 Hz survives the round trip.
    g->FormatFreqLabel(57, t, 1, 0);
    EXPECT_EQ(t, "440");
    g->FormatFreqLabel(g->HzToNote(4500), t, 1, 0);
    EXPECT_EQ(t, "4.5K");
    // The desktop's decimal comma never reaches a label.
    const char* old = setlocale(LC_NUMERIC, "de_DE.UTF-8");
    g->FormatLevelLabel(2.5, t, 0.5);
    EXPECT_EQ(t, "2.50 ");
    if (old)
        setlocale(LC_NUMERIC, "C");
}

TEST_F(GraphDrawing, AxisLabelsNeverOverlapAndGridLinesFollowTheRules)
{
    Spectrum(4096, [](int i) { return -90 + 40 * std::sin(i * 0.01); });
    g->ShownMax = 0;
    g->ShownMin = -100;
    // With octave bands the grid marks the band centres, which outnumber the labels that fit;
    // without bands each label has exactly one line.
    struct Case { int fftMem, spector; bool gridAtEveryCentre; };
    for (Case k : {Case{0, 0, false}, Case{1, 0, false}, Case{3, 0, false}, Case{1, 3, true}, Case{1, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "axis " << k.fftMem << " bands " << k.spector);
        Device d(800, 400);
        g->FFTMemFlag = k.fftMem;
        g->Spector = k.spector;
        g->ChannelMode = 1;
        g->UpdateBinRange();
        g->UpdateYRange();
        // The range is set again on each turn because UpdateYRange has just replaced it.
        g->ShownMax = 0;
        g->ShownMin = -100;
        g->Analysed = 0;
        g->Paint(&d.dc);
        // Frequency labels: centre-top under the pane; their test rectangles never overlap.
        std::vector<DrawOp> labels;
        for (const DrawOp& op : d.Ops(DrawOp::Text))
            if (op.align == (TA_CENTER | TA_TOP) && op.y1 == g->PaneBottom[0] + 1)
                labels.push_back(op);
        ASSERT_GE(labels.size(), 3u);
        // The non-linear axes need one character more between labels than the linear one.
        const int pad = k.fftMem == 0 ? 0 : 1;
        for (size_t i = 1; i < labels.size(); ++i) {
            // The rectangles start at the labels' anchors, so the check is really on the distance
            // between anchors: a label of 4 characters at x = 100 with one of padding takes 5 x 8
            // = 40 pixels, and the next may stand at 140 or beyond. The text's size counts bytes,
            // which equals characters here because the axis with kana names is not among the
            // cases.
            RECT a{labels[i - 1].x1, 0, labels[i - 1].x1 + (int(labels[i - 1].text.size()) + pad) * kCw, kCh};
            RECT b{labels[i].x1, 0, labels[i].x1 + (int(labels[i].text.size()) + pad) * kCw, kCh};
            EXPECT_FALSE(Overlap(a, b)) << labels[i - 1].text << " / " << labels[i].text;
            EXPECT_GT(labels[i].x1, labels[i - 1].x1);
        }
        // Vertical grid lines across the pane: one per label, or one per band centre.
        int grid = 0;
        // A grid line is recognised by its ends: vertical and exactly from the pane's top to its
        // bottom. Shorter ticks would not be counted.
        for (const DrawOp& op : d.Ops(DrawOp::Line))
            if (op.x1 == op.x2 && op.y1 == g->PaneTop[0] && op.y2 == g->PaneBottom[0])
                ++grid;
        if (k.gridAtEveryCentre)
            EXPECT_GT(grid, static_cast<int>(labels.size()));
        else
            EXPECT_EQ(grid, static_cast<int>(labels.size()));
        EXPECT_TRUE(d.HasText(k.fftMem == 0 || k.fftMem == 1 ? "Hz" : "scale"));
    }
}

// The lowest label keeps its baseline on the pane's bottom edge, while the others drop by half a
// character so that their middle meets the tick: "0 " on the top edge at 16 has its baseline at 16
// + 8 = 24.
TEST_F(GraphDrawing, LevelAxisLabelsStandOnTheLowestTickAndAreCentredOnTheOthers)
{
    Device d(800, 400);
    g->DisplayMode = 1;
    g->ChannelMode = 1;
    g->Analysed = 0;
    g->ShownMax = 0;
    g->ShownMin = -100;
    g->Paint(&d.dc);
    std::vector<DrawOp> labels;
    for (const DrawOp& op : d.Ops(DrawOp::Text))
        if (op.align == (TA_RIGHT | TA_BASELINE))
            labels.push_back(op);
    ASSERT_EQ(labels.size(), 11u);   // -100 .. 0 in steps of 10, 32 pixels apart
    EXPECT_EQ(labels[0].text, "-100 ");
    EXPECT_EQ(labels[0].y1, g->PaneBottom[0]);
    EXPECT_EQ(labels[10].text, "0 ");
    EXPECT_EQ(labels[10].y1, g->PaneTop[0] + kCh / 2);
    EXPECT_EQ(labels[0].x1, g->PaneLeft[0]);
    EXPECT_TRUE(d.HasText("dB"));
    // Level lines cross the whole pane from left to right, one for each label, those on the top
    // and bottom edges included.
    int ticks = 0;
    for (const DrawOp& op : d.Ops(DrawOp::Line))
        if (op.y1 == op.y2 && op.x1 == g->PaneLeft[0] && op.x2 == g->PaneRight[0])
            ++ticks;
    EXPECT_EQ(ticks, 11);

    // While the range holds its reset values, the level axis draws nothing, the frame does.
    Device e(800, 400);
    g->ShownMax = -1e20;
    g->ShownMin = 1e20;
    g->Paint(&e.dc);
    for (const DrawOp& op : e.Ops(DrawOp::Text))
        EXPECT_NE(op.align, static_cast<int>(TA_RIGHT | TA_BASELINE)) << op.text;
    EXPECT_FALSE(e.HasText("dB"));
    EXPECT_TRUE(e.HasText("Hz"));
}

// Guards the drawing time of long blocks: the number of line operations has to depend on the
// pane's width and not on the number of frames or bins.
TEST_F(GraphDrawing, TracesCostAtMostThreeLineOperationsPerColumn)
{
    // 2^21 frames of noise in both channels.
    const int frames = 1 << 21;
    // A fixed seed gives the same noise on every run. The generator is shared by both channels, so
    // they carry different samples.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-90, 90);
    auto noise = [&](int) { return u(rng); };
    g->DisplayMode = 0;
    ASSERT_EQ(Analyze(Pcm16(frames, noise, noise)), 1);
    Device d(800, 400);
    g->Paint(&d.dc);
    // Both edge columns count: 768 - 80 + 1 = 689. The limit for two traces is then 2 x 2 x 689 =
    // 2756 lines, against more than two million frames in each channel.
    const int columns = g->PaneRight[0] - g->PaneLeft[0] + 1;
    // Lines are sorted by colour first, so that the frame and grid do not count; key 0 takes the
    // horizontal ones and key 1 the rest.
    std::map<COLORREF, int> lines;
    for (const DrawOp& op : d.Ops(DrawOp::Line))
        if (op.color == g->SpecColor0)
            ++lines[op.y1 == op.y2 ? 0 : 1];
    int total = lines[0] + lines[1];
    EXPECT_GT(total, columns);                 // both traces are there
    EXPECT_LE(total, 2 * 2 * columns);         // two lines after each move, per column and trace

    // Spectrum curves: at most two points per column in one polyline call.
    g->DisplayMode = 1;
    g->FFTMemFlag = 1;
    Spectrum(1 << 20, [](int i) { return -60 + 30 * std::sin(i * 0.001); });
    Device s(800, 400);
    g->Paint(&s.dc);
    // A curve of about a million bins has to shrink to the highest and lowest value of a column: 2
    // x 688 + 2 = 1378 points at most.
    auto curves = s.Ops(DrawOp::Polyline);
    ASSERT_EQ(curves.size(), 4u);   // hold and live of both channels
    for (const DrawOp& c : curves)
        EXPECT_LE(c.points.size(), 2u * (g->PaneRight[0] - g->PaneLeft[0]) + 2);
}

TEST_F(GraphDrawing, WaveformPanesColoursAndLevels)
{
    const int frames = 4096;
    auto sine = [](int i) { return 50 * std::sin(2 * kPi * 441 * i / 44100.0); };
    auto zero = [](int) { return 0.0; };
    struct Case { int method, channelMode, wantColour0, wantColour1; };
    // The wanted numbers are only tested for being above 0. Two panes need one colour, as place
    // tells the channels apart; method 1 puts both traces in one pane and needs the second colour;
    // channel 2 alone takes the first colour, not one of its own.
    for (Case k : {Case{0, 0, 2, 0}, Case{1, 0, 1, 1}, Case{0, 2, 1, 0}}) {
        SCOPED_TRACE(k.method);
        g->DisplayMode = 0;
        g->n2ChMethod = k.method;
        g->ChannelMode = k.channelMode;
        g->WaveLinear = 0;
        ASSERT_EQ(Analyze(Pcm16(frames, sine, sine)), 1);
        Device d(800, 400);
        g->Paint(&d.dc);
        std::map<int, int> traces;   // colour index -> pane tops seen
        int lines0 = 0, lines1 = 0;
        for (const DrawOp& op : d.Ops(DrawOp::Line)) {
            lines0 += op.color == g->SpecColor0;
            lines1 += op.color == g->SpecColor1;
        }
        EXPECT_EQ(lines0 > 0, k.wantColour0 > 0);
        EXPECT_EQ(lines1 > 0, k.wantColour1 > 0);
    }
    // dB amplitude: silence at -40 dB, shown from 10 down to -100 dB.
    g->n2ChMethod = 0;
    g->ChannelMode = 1;
    // Digital zero has no finite level in dB, so the drawer needs a floor for it. A block of zeros
    // therefore gives a level line at that floor.
    g->WaveLinear = 1;
    ASSERT_EQ(Analyze(Pcm16(frames, zero, zero)), 1);
    Device d(800, 400);
    g->Paint(&d.dc);
    EXPECT_EQ(g->ShownMax, 10);
    EXPECT_EQ(g->ShownMin, -100);
    // Computed with the scale and offset that the Paint above left for pane 0, and with the
    // drawer's own rounding, so the comparison can be exact. Since -40 is 50 dB below the top of a
    // 110 dB range, the line stands a little above the middle of the pane.
    int y40 = CDrawWave::ToPixel(-40 * g->YScale[0] + g->YOffset[0]);
    for (const DrawOp& op : d.Ops(DrawOp::Line))
        if (op.color == g->SpecColor0) {
            EXPECT_EQ(op.y1, y40);
            EXPECT_EQ(op.y2, y40);
        }
    EXPECT_FALSE(d.HasText("dB"));
    g->WaveLinear = 0;
}

TEST_F(GraphDrawing, LissajousOfEqualChannelsIsTheRisingDiagonal)
{
    // Dividing by 4095 makes frame 4095 reach exactly +80. Both ramps stay within the fixed range
    // of -100 to 100, so nothing is clipped at the pane's edges.
    auto ramp = [](int i) { return -80 + 160.0 * i / 4095; };
    auto inverted = [](int i) { return 80 - 160.0 * i / 4095; };
    g->DisplayMode = 0;
    g->n2ChMethod = 4;
    g->WaveAutoScaleFlg = 0;
    // A symmetric range puts 0 in the middle of the square, so equal values on the two axes are
    // equal distances in pixels.
    g->Wave16Max2 = 100;
    g->Wave16Min2 = -100;
    for (bool invert : {false, true}) {
        if (invert)
            ASSERT_EQ(Analyze(Pcm16(4096, ramp, inverted)), 1);
        else
            ASSERT_EQ(Analyze(Pcm16(4096, ramp, ramp)), 1);
        Device d(800, 400);
        g->Paint(&d.dc);
        int side = g->PaneRight[0] - g->PaneLeft[0];
        EXPECT_EQ(side, g->PaneBottom[0] - g->PaneTop[0]);
        for (const DrawOp& op : d.Ops(DrawOp::Line))
            if (op.color == g->SpecColor0) {
                // Screen y grows downwards, so the height is taken from the bottom edge. Equal
                // channels give up = along; with the second channel negated the figure is mirrored
                // and side - up takes its place. Two pixels are allowed for rounding on both axes.
                int along = op.x1 - g->PaneLeft[0];
                int up = g->PaneBottom[0] - op.y1;
                EXPECT_NEAR(invert ? side - up : up, along, 2) << op.x1 << "," << op.y1;
            }
        EXPECT_TRUE(d.HasText("Ch1"));
        EXPECT_TRUE(d.HasText("Ch2"));
    }
}

TEST_F(GraphDrawing, OctaveBarsTakeTheHighestBinOfEachBandAndFillTheirRows)
{
    // A tone at 1 kHz over a falling floor; 1/3 octave bands of a 4096-bin spectrum at 44100 Hz.
    g->FFTMemFlag = 1;
    g->Spector = 2;
    g->ChannelMode = 1;
    // Without the hold, only live bars are left to collect further down.
    g->HoldFlag = 0;
    // A bin is 44100 / 8192 = 5.38 Hz wide, so two bins lie within 6 Hz of the tone: 185 at 995.9
    // Hz and 186 at 1001.3 Hz. Both fall in the band around 1 kHz, so exactly one band may turn
    // loud.
    Spectrum(4096, [&](int i) { double f = i * 44100.0 / 8192; return std::fabs(f - 1000) < 6 ? -10 : -80 - i * 0.001; });
    g->ShownMax = 0;
    g->ShownMin = -100;
    Device d(800, 400);
    g->Paint(&d.dc);
    const BandRowTable& rows = g->BandRows;
    ASSERT_GT(rows.count[0], 20);
    ASSERT_LE(rows.count[0], 55);
    for (int r = 1; r < rows.count[0]; ++r)
        EXPECT_GT(rows.bandFreq[0][r], rows.bandFreq[0][r - 1]);
    int loud = 0;
    // The exact comparison works because a band takes over the level of one of its bins; an
    // average with the floor would give something lower than -10.
    for (int r = 0; r < rows.count[0]; ++r)
        if (rows.level[0][r] == -10.0f) {
            ++loud;
            EXPECT_NEAR(rows.bandFreq[0][r], 1000, 1);
        }
    EXPECT_EQ(loud, 1);
    // Low bands narrower than a bin repeat the level of the band before them.
    EXPECT_EQ(rows.level[0][0], rows.level[0][1]);
    // Bars run left to right without stepping back, the last one to the pane's right edge.
    auto bars = d.Ops(DrawOp::Rectangle);
    std::vector<DrawOp> shown;
    for (const DrawOp& b : bars)
        if (b.color == g->SpecColor0)
            shown.push_back(b);
    ASSERT_GE(shown.size(), static_cast<size_t>(rows.count[0]));
    // A bar may start where the one before it ends, but not earlier, or it would paint over its
    // neighbour.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i].x1, shown[i - 1].x2);
    EXPECT_EQ(shown.back().x2, g->PaneRight[0] - 1);
}

// The test is about termination as much as about the picture: a band walk that stops advancing
// would hang in Paint.
TEST_F(GraphDrawing, BandWalksEndForEveryRangeAndRate)
{
    // Ranges reaching past the table's last band edge (possible above 44.1 kHz) and tiny ranges.
    struct Case { uint32_t rate; int bins, lo, hi, spector; };
    // The bin widths differ widely. At 192000 Hz with 8192 bins a bin is 11.7 Hz, so low bands
    // contain none; 16 bins at 44100 Hz are 1378 Hz each; and 1000 to 1001 Hz is narrower than one
    // 5.4 Hz bin.
    const Case cases[] = {{192000, 8192, 1, 96000, 3}, {192000, 8192, 1, 96000, 1}, {96000, 65536, 20000, 48000, 2},
                          {44100, 4096, 1000, 1001, 3}, {44100, 16, 1, 22050, 3}, {192000, 1 << 20, 1, 96000, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rate << " Hz " << k.bins << " bins " << k.lo << ".." << k.hi);
        g->DataFormat = platform::MakePcmFormat(k.rate, 16, 2);
        g->FFTMemFlag = 1;
        g->Spector = k.spector;
        g->FreqLeftMin = g->FreqRightMin = k.lo;
        g->FreqLeftMax = g->FreqRightMax = k.hi;
        Spectrum(k.bins, [](int i) { return -50 - (i % 7); });
        g->ShownMax = 0;
        g->ShownMin = -100;
        Device d(800, 400);
        g->Paint(&d.dc);
        auto bars = d.Ops(DrawOp::Rectangle);
        // Starts below any coordinate, so that the first bar passes. The bottom edge in the
        // condition keeps only the first pane's bars; those of the second pane start again at the
        // left and would look like a step back.
        int last = -1 << 30;
        for (const DrawOp& b : bars)
            if (b.color == g->SpecColor0 && b.y2 == g->PaneBottom[0]) {
                EXPECT_GE(b.x1, last);
                last = b.x1;
            }
        // The table has a fixed number of rows, so a walk over many narrow bands must stop filling
        // it there.
        EXPECT_LE(g->BandRows.count[0], BandRowTable::kRows);
        for (int r = 1; r < g->BandRows.count[0]; ++r)
            EXPECT_GT(g->BandRows.bandFreq[0][r], g->BandRows.bandFreq[0][r - 1]);
    }
    g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
}

TEST_F(GraphDrawing, PassTableDrawsHoldUnderLiveAndTheOverlays)
{
    g->FFTMemFlag = 0;
    Spectrum(4096, [](int i) { return -60 + 20 * std::sin(i * 0.05); });
    g->ShownMax = 0;
    g->ShownMin = -100;
    struct Case { int overlay; std::vector<COLORREF> colours; std::vector<int> panes; };
    const COLORREF c0 = g->SpecColor0, c1 = g->SpecColor1;
    // Later passes cover earlier ones, so within a pane the hold comes first and the live curve
    // ends up on top. Both overlays draw two curves in the first pane and tell them apart by
    // colour.
    const Case cases[] = {{0, {c1, c0, c1, c0}, {0, 0, 1, 1}}, {1, {c0, c1}, {0, 0}}, {2, {c0, c1}, {0, 0}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.overlay);
        g->OverlayFlg = k.overlay;
        Device d(800, 400);
        g->Paint(&d.dc);
        auto curves = d.Ops(DrawOp::Polyline);
        ASSERT_EQ(curves.size(), k.colours.size());
        for (size_t i = 0; i < curves.size(); ++i) {
            EXPECT_EQ(curves[i].color, k.colours[i]) << i;
            int top = k.panes[i] == 0 ? g->PaneTop[0] : g->PaneTop[1];
            int bottom = k.panes[i] == 0 ? g->PaneBottom[0] : g->PaneBottom[1];
            // Levels outside the shown range must end on the pane's edge rather than run into the
            // labels or the other pane.
            for (const POINT& p : curves[i].points) {
                EXPECT_GE(p.y, top);
                EXPECT_LE(p.y, bottom);
            }
        }
    }
}

TEST_F(GraphDrawing, PeakLabelsStandOnTheirRows)
{
    g->FFTMemFlag = 0;
    g->ChannelMode = 1;
    g->bPeakFindFlg = 1;
    g->nNoOfPeak = 3;
    g->HoldFlag = 0;
    // The peaks come out highest first, so the rows from the top are bins 500, 1500 and 2500. Bin
    // 500 lies at 500 x 44100 / 8192 = 2691.65 Hz, which the first label rounds to 2691.7.
    Spectrum(4096, [](int i) { return i == 500 ? -5 : i == 1500 ? -15 : i == 2500 ? -25 : -90; });
    g->ShownMax = 0;
    g->ShownMin = -100;
    Device d(800, 400);
    g->Paint(&d.dc);
    std::vector<DrawOp> peaks;
    // The blank after "Hz" and the alignment keep the axis caption "Hz" out of the list.
    for (const DrawOp& op : d.Ops(DrawOp::Text))
        if (op.text.find("Hz ") != std::string::npos && op.align == (TA_LEFT | TA_TOP))
            peaks.push_back(op);
    ASSERT_EQ(peaks.size(), 3u);
    EXPECT_EQ(peaks[0].text, " 2691.7Hz -5.0");
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(peaks[k].y1, g->PaneTop[0] + k * kCh);
    g->bPeakFindFlg = 0;
}

TEST_F(GraphDrawing, CursorReadoutsAndTheInvertingDrawThatRemovesItself)
{
    g->FFTMemFlag = 0;
    Spectrum(4096, [](int i) { return -60 + (i % 10); });
    g->ShownMax = 0;
    g->ShownMin = -100;
    g->CursorState = 1;
    g->CursorChannel = 0;
    g->CursorIndex = 1000;
    g->CursorFreq = 5383.3f;
    // Has to agree with FFTMemFlag, or Paint treats the cursor's position as belonging to another
    // axis and leaves the cursor out.
    g->CursorLastAxis = 0;
    struct Case { int yd, overlay; const char* text; };
    // Bin 1000 has the level -60 + 1000 % 10 = -60. A linear level axis leaves the unit blank but
    // keeps its width, and overlay 2 reads the hold of both channels, -57.
    const Case cases[] = {{1, 0, "     5383.30 Hz -60.0  dB "}, {0, 0, "     5383.30 Hz -60.0   "},
                          {1, 2, "     5383.30 Hz -57.0  dB -57.0  dB "}};
    for (const Case& k : cases) {
        g->YDSP2 = k.yd;
        g->OverlayFlg = k.overlay;
        Device d(800, 400);
        g->Paint(&d.dc);
        auto texts = d.Ops(DrawOp::Text);
        ASSERT_FALSE(texts.empty());
        // The readout is the last text drawn, so it stands over everything else, anchored in the
        // graph's bottom right corner.
        EXPECT_EQ(texts.back().text, k.text);
        EXPECT_EQ(texts.back().align, static_cast<int>(TA_RIGHT | TA_BOTTOM));
        EXPECT_EQ(texts.back().x1, 800);
        EXPECT_EQ(texts.back().y1, 400);
        EXPECT_EQ(g->CursorDrawn, 0);
    }
    // After the axis kind changed, the cursor waits for a spectrum paint to record it.
    g->YDSP2 = 1;
    g->OverlayFlg = 0;
    g->CursorLastAxis = 1;
    Device w(800, 400);
    g->Paint(&w.dc);
    EXPECT_EQ(g->CursorLastAxis, 0);
    for (const DrawOp& op : w.Ops(DrawOp::Text))
        EXPECT_EQ(op.text.find("5383.30"), std::string::npos);

    // Interactive: drawn on the window picture, moved, and drawn again where it was: the inverted
    // lines come off again and leave the picture as it was (the readout box aside).
    CWindowPicture picture;
    picture.Resize(800, 400, 0);
    CDC* dc = picture.GetDC();
    g->Paint(dc);
    // The lowest 20 rows are left out because the readout stands there and its text changes with
    // the cursor.
    auto pixels = [&] {
        std::vector<COLORREF> v;
        for (int y = 0; y < 380; ++y)
            for (int x = 0; x < 800; ++x)
                v.push_back(dc->GetPixel(x, y));
        return v;
    };
    auto painted = pixels();
    // Tells DrawCursor that no earlier line is on the picture. It inverts pixels, so removing a
    // line that is not there would draw one instead.
    g->CursorDrawn = 0;
    g->DrawCursor(dc, 1);
    EXPECT_EQ(g->CursorDrawn, 1);
    auto first = pixels();
    EXPECT_NE(first, painted);
    g->CursorIndex = 2000;
    g->DrawCursor(dc, 1);   // takes the first line off, draws the second
    EXPECT_NE(pixels(), first);
    g->CursorIndex = 1000;
    g->DrawCursor(dc, 1);   // and back: not a pixel of the second line is left
    EXPECT_EQ(pixels(), first);
    // The inverting mode must not outlast the call, or later drawing on this context would combine
    // with the pixels instead of replacing them.
    EXPECT_EQ(dc->GetROP2(), R2_COPYPEN);
    g->CursorState = 0;
}

TEST_F(GraphDrawing, PaintDispatchRules)
{
    // A mono block with channel 2 chosen still shows channel 1.
    g->DataFormat = platform::MakePcmFormat(44100, 16, 1);
    g->ChannelMode = 2;
    Device d(800, 400);
    // Equal limits give a range of zero height, which no scale can map to pixels. Paint opens it
    // by 1 on each side, so -60 becomes -59 and -61.
    g->ShownMax = g->ShownMin = -60;
    g->Paint(&d.dc);
    EXPECT_EQ(g->Channel1Shown, 1);
    EXPECT_EQ(g->Channel2Shown, 0);
    EXPECT_EQ(g->ShownMax, -59);
    EXPECT_EQ(g->ShownMin, -61);
    g->DataFormat = platform::MakePcmFormat(44100, 16, 2);

    // A picture has no device to measure on: it lays out by the font it draws with, whose cell
    // is twice the stored height (16).
    CMetaFileDC meta;
    ASSERT_TRUE(meta.Create(1600, 800));
    g->SetGraphRect(0, 0, 1600, 800);
    g->Paint(&meta);
    EXPECT_EQ(g->CharHeight, 32);
    // The exact width depends on the font in use, so it is only bounded; the left margin is still
    // checked as ten times whatever width came out.
    EXPECT_GT(g->CharWidth, 0);
    EXPECT_LT(g->CharWidth, 32);
    EXPECT_EQ(g->PaneLeft[0], 10 * g->CharWidth);
    EXPECT_NE(meta.Close()->ToSvg(160, 80).find("<svg"), std::string::npos);

    // Hit tests: strictly inside a pane.
    g->SetGraphRect(0, 0, 800, 400);
    g->ChannelMode = 0;
    Device e(800, 400);
    g->Paint(&e.dc);
    // A value that is no channel, so the 1 checked below can only have been written by
    // HitTestPane.
    int c = -1;
    EXPECT_EQ(g->HitTestPane(g->PaneLeft[1] + 1, g->PaneTop[1] + 1, c), 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(g->HitTestPane(g->PaneLeft[0], g->PaneTop[0] + 5, c), 0);
    // Channel 2 alone is shown in pane 0, yet the hit reports channel index 1. The Paint that
    // follows is needed because hits are tested against the latest layout.
    g->ChannelMode = 2;
    g->Paint(&e.dc);
    EXPECT_EQ(g->HitTestPane(g->PaneLeft[0] + 1, g->PaneTop[0] + 1, c), 1);
    EXPECT_EQ(c, 1);
}

TEST_F(GraphDrawing, RenderPaintsStraightIntoTheWindowPicture)
{
    int refreshes = 0;
    CWindowPicture picture([&] { ++refreshes; });
    // The background differs from the graph's colours, so finding AppColor at (2, 2) shows that
    // the paint reached the picture.
    picture.Resize(640, 320, 0x123456);
    g->WindowDC = picture.GetDC();
    // The order here is left, right, top, bottom, unlike SetGraphRect, which is given both origin
    // coordinates first and then 640 and 320.
    g->DrawRequest.client = GraphRectangle{0, 640, 0, 320};
    g->DrawRequest.dc = nullptr;
    g->SetGraphRect(0, 0, 640, 320);
    Spectrum(4096, [](int i) { return -50 - (i % 13); });
    g->ShownMax = 0;
    g->ShownMin = -100;

    g->DisplayMode = 1;
    EXPECT_EQ(g->PaintBlock(), 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(picture.GetDC()->GetPixel(2, 2), g->AppColor);
    EXPECT_EQ(picture.GetDC()->GetPixel(g->PaneLeft[0], g->PaneTop[0] + 3), g->FrameColor);

    // The history modes add to what the window shows: nothing of the flat picture is cleared.
    picture.GetDC()->SetPixel(1, 1, 0x010203);
    g->DisplayMode = 4;
    g->bRelayoutChart = 0;   // a chart already laid out: the next column is added to it
    g->ChartBlockCount = 0;
    EXPECT_EQ(g->PaintBlock(), 1);
    EXPECT_EQ(picture.GetDC()->GetPixel(1, 1), 0x010203u);

    // Without the window's context nothing is painted.
    g->WindowDC = nullptr;
    g->DisplayMode = 1;
    EXPECT_EQ(g->PaintBlock(), 0);
    g->DisplayMode = 1;
}

TEST_F(GraphDrawing, MarkerLinesStandAtTheirFramesAndSkipThoseOutsideThePane)
{
    auto sine = [](int i) { return 50 * std::sin(2 * kPi * 441 * i / 44100.0); };
    g->DisplayMode = 0;
    g->ChannelMode = 1;
    // The block position is in bytes while markers are in frames: a 16-bit stereo frame has 4
    // bytes. The marker at 12048 is thus frame 2048 of the 4096, at x = (80 + 768) / 2 = 424.
    g->BlockPosition = 4 * 10000;   // the block starts at frame 10000
    ASSERT_EQ(Analyze(Pcm16(4096, sine, sine)), 1);
    g->MarkerTable.Count[0] = 3;
    g->MarkerTable.Position[0][0] = 10000 + 2048;   // the middle of the block
    g->MarkerTable.Position[0][1] = 5000;           // before it: no line
    g->MarkerTable.Position[0][2] = 10000 + 4000;
    g->MarkerTable.Count[1] = 1000;                 // a count beyond the table reads no further
    Device d(800, 400);
    g->Paint(&d.dc);
    std::vector<DrawOp> lines;
    // Colours are stored with red in the low byte, so 0x0000FF is red; it separates marker lines
    // from grid lines, which are vertical too.
    for (const DrawOp& op : d.Ops(DrawOp::Line))
        if (op.color == 0x0000FF && op.x1 == op.x2)
            lines.push_back(op);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].x1, (g->PaneLeft[0] + g->PaneRight[0]) / 2, 1);
    EXPECT_EQ(lines[0].y1, g->PaneTop[0]);
    EXPECT_EQ(lines[0].y2, g->PaneBottom[0]);
    // A label is the marker's index in the table and not a count of the lines drawn, so the
    // skipped marker leaves a gap between 0 and 2.
    EXPECT_TRUE(d.HasText("0"));
    EXPECT_FALSE(d.HasText("1"));
    EXPECT_TRUE(d.HasText("2"));
    g->MarkerTable = MarkerTableRecord{};
    g->BlockPosition = 0;
}

TEST_F(GraphDrawing, AKeptFrameIsTheFrameTheBlockWouldDraw)
{
    // The same states painted on two pictures: one keeps and reuses its frames, the other logs its
    // drawing (which forbids reuse) and so draws every frame. Both must end pixel for pixel alike,
    // whatever changed between two blocks.
    CWindowPicture kept([] {}), drawn([] {});
    kept.Resize(800, 400, 0);
    drawn.Resize(800, 400, 0);
    DrawLog log;
    drawn.GetDC()->SetDrawLog(&log);
    Spectrum(4096, [](int i) { return -60 - (i % 17); });
    g->WindowDC = kept.GetDC();
    g->DrawRequest.dc = nullptr;
    g->DrawRequest.client = GraphRectangle{0, 800, 0, 400};
    // The changes add up: each step starts from the state the one before it left. A step alters
    // one thing the frame depends on, so a kept frame that ignores it shows up as differing pixels
    // under that step's name.
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"first block", [] {}},
        {"same block again", [] {}},
        {"level range", [&] { g->ShownMax = -10, g->ShownMin = -90; }},
        {"channel 2 alone", [&] { g->ChannelMode = 2; }},
        {"frequency range", [&] { g->IndexEnd[0] = g->IndexEnd[1] = 1000; }},
        {"frame colour", [&] { g->FrameColor = 0x00C0C0; }},
        {"waveform", [&] { g->DisplayMode = 0; }},
        {"time unit", [&] { g->SecFlg = 0; }},
        {"back to the spectrum", [&] { g->DisplayMode = 1; }},
    };
    g->ShownMax = 0;
    g->ShownMin = -100;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        for (CWindowPicture* p : {&drawn, &kept}) {
            g->WindowDC = p->GetDC();
            ASSERT_EQ(g->PaintBlock(), 1);
        }
        int differing = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 800; ++x)
                differing += kept.GetDC()->GetPixel(x, y) != drawn.GetDC()->GetPixel(x, y);
        EXPECT_EQ(differing, 0);
    }
    // The log and the pictures are locals. The log is destroyed first, so it is detached here, and
    // the graph must not keep the context of a picture that is about to go.
    drawn.GetDC()->SetDrawLog(nullptr);
    g->WindowDC = nullptr;
    g->ChannelMode = 0;
    g->FrameColor = 0xFFFFFF;
}

TEST_F(GraphDrawing, AFrameIsKeptOnlyOnceItIsDrawnAgainFromTheSameValues)
{
    // A picture drawn once (the empty graph at start-up) holds no copy of the window's pixels; the
    // second frame of the same values is kept, the third is laid back, and the picture is the same
    // each time.
    CWindowPicture picture([] {});
    picture.Resize(800, 400, 0);
    Spectrum(4096, [](int i) { return -60 - (i % 17); });
    g->ShownMax = 0;
    g->ShownMin = -100;
    g->WindowDC = picture.GetDC();
    g->DrawRequest.dc = nullptr;
    // Forgets a frame kept by an earlier test; otherwise the first paint here might already count
    // as a repeat.
    g->FrameCache = {};
    std::vector<uint32_t> first;
    for (int paint = 0; paint < 3; ++paint) {
        SCOPED_TRACE(paint);
        ASSERT_EQ(g->PaintBlock(), 1);
        // The capacity is the memory actually held, so it shows that the first paint made no copy,
        // which an emptied vector of size 0 would not.
        EXPECT_EQ(g->FrameCache.pixels.capacity() != 0, paint > 0);
        std::vector<uint32_t> shown;
        ASSERT_TRUE(picture.GetDC()->CopyPixelsOut(RECT{0, 0, 800, 400}, shown));
        if (paint == 0)
            first = shown;
        EXPECT_TRUE(shown == first);
    }
    g->WindowDC = nullptr;
}

TEST_F(GraphDrawing, APictureDrawnBlockAfterBlockIsThePictureDrawnAfresh)
{
    // Block after block of changing sound, the kept picture lays back only what the last block drew
    // over; the logging picture gets every frame drawn whole. A curve piece that the partial lay-back
    // misses stays behind on the kept picture only.
    struct Case {
        const char* what;
        int mode, channelMode, overlay, method, logAxis, bars, peaks, cursor;
    };
    const Case cases[] = {
        {"waveform in two panes", 0, 0, 0, 0, 0, 0, 0, 0},
        {"waveform overlaid", 0, 0, 0, 1, 0, 0, 0, 0},
        {"waveform sum", 0, 0, 0, 2, 0, 0, 0, 0},
        {"Lissajous figure", 0, 0, 0, 4, 0, 0, 0, 0},
        {"spectrum in two panes", 1, 0, 0, 0, 0, 0, 0, 0},
        {"spectrum overlaid", 1, 0, 1, 0, 0, 0, 0, 0},
        {"channel 2 on a note axis", 1, 2, 0, 0, 1, 0, 0, 0},
        {"octave bars", 1, 0, 0, 0, 1, 2, 0, 0},
        {"peak labels and the cursor", 1, 1, 0, 0, 0, 0, 1, 1},
    };
    CWindowPicture kept([] {}), drawn([] {});
    kept.Resize(800, 400, 0);
    drawn.Resize(800, 400, 0);
    DrawLog log;
    drawn.GetDC()->SetDrawLog(&log);
    g->DrawRequest.dc = nullptr;
    g->MarkerTable.Count[0] = 1;
    // Frame 1000 lies inside each 4096-frame block, so the waveform cases have a marker line to
    // restore as well.
    g->MarkerTable.Position[0][0] = 1000;
    for (const Case& k : cases) {
        g->DisplayMode = k.mode;
        g->ChannelMode = k.channelMode;
        g->OverlayFlg = k.overlay;
        g->n2ChMethod = k.method;
        g->FFTMemFlag = k.logAxis;
        g->Spector = k.bars;
        g->bPeakFindFlg = k.peaks;
        g->CursorState = k.cursor;
        g->CursorIndex = 100;
        // Set to the case's own axis so that the cursor is drawn from the first block on, not only
        // after a paint has recorded the axis.
        g->CursorLastAxis = k.logAxis;
        // Otherwise the peaks held from the previous case would cover the movement of this one.
        g->ResetPeakHold();
        for (int block = 0; block < 4; ++block) {
            SCOPED_TRACE(testing::Message() << k.what << ", block " << block);
            // The tone moves and falls, the noise changes: every block draws elsewhere.
            std::mt19937 rng(block);
            std::uniform_real_distribution<double> noise(-5, 5);
            // Blocks 0 to 3 have tones of 200, 3100, 6000 and 8900 Hz with amplitudes of 90, 30,
            // 18 and about 13. The noise adds at most 5, so the loudest sample stays at 95, below
            // full scale.
            const double f = 200 + 2900 * block, a = 90.0 / (1 + 2 * block);
            auto tone = [&](int i) { return a * std::sin(2 * kPi * f * i / 44100.0) + noise(rng); };
            auto other = [&](int i) { return a * std::cos(2 * kPi * f * 0.7 * i / 44100.0) + noise(rng); };
            ASSERT_EQ(Analyze(Pcm16(4096, tone, other)), 1);
            for (CWindowPicture* p : {&drawn, &kept}) {
                g->WindowDC = p->GetDC();
                ASSERT_EQ(g->PaintBlock(), 1);
                log.clear();
            }
            int differing = 0;
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 800; ++x)
                    differing += kept.GetDC()->GetPixel(x, y) != drawn.GetDC()->GetPixel(x, y);
            // Stops at the first difference, because later blocks are laid over the same picture
            // and would carry the error along.
            ASSERT_EQ(differing, 0);
        }
    }
    drawn.GetDC()->SetDrawLog(nullptr);
    g->WindowDC = nullptr;
    g->MarkerTable = MarkerTableRecord{};
    g->CursorState = 0;
    g->CursorIndex = -1;
}

TEST_F(GraphDrawing, SpectrumLinesDrawTheSamePointsAndPixelsAsABinByBinWalk)
{
    // A linear bin axis with one bin to hundreds a column; values that are no number and zeros of
    // both signs among them, alone in a column and with others.
    struct Case {
        int bins;
        double xScale;
    };
    // Each product of bins and scale is close to the pane's 700 columns: 500 x 1.3 = 650 and
    // 200000 x 0.0035 = 700. A column then holds from less than one bin up to 1 / 0.00067, about
    // 1490.
    const Case cases[] = {{500, 1.3}, {2000, 0.35}, {200000, 0.0035}, {1 << 20, 0.00067}};
    const int left = 10, top = 20, right = 710, bottom = 300;
    // The negative scale turns levels upwards on the screen: 10 maps to 150 - 25 = 125. The values
    // reach about 103 either way, which maps to -107 and 407, so the clamp to 20..300 is exercised
    // too.
    const double yScale = -2.5, yOffset = 150;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.bins << " bins, " << k.xScale << " pixels a bin");
        g->DataCount = g->BinCount = k.bins;
        g->IndexStart[0] = 3;
        g->IndexEnd[0] = k.bins - 1;
        g->PaneLeft[0] = left;
        uint32_t seed = 99;
        for (int i = 0; i < k.bins; ++i) {
            // Unsigned arithmetic wraps, so the sequence is the same everywhere. The shift below
            // leaves 24 bits, which keeps r non-negative for the remainders.
            seed = seed * 1664525u + 1013904223u;
            const int r = static_cast<int>(seed >> 8);
            g->ChannelBuf1[i] = r % 97 == 0 ? std::nanf("") : r % 89 == 0 ? -0.0f : r % 83 == 0 ? 0.0f
                                                                             : static_cast<float>(r % 20001 - 10000) / 97.0f;
        }
        const float* v = g->ChannelBuf1;
        // Chosen so that the first bin, 3, lands exactly on the pane's left column: 3 x xScale +
        // xOffset = 10.
        const double xOffset = left - 3 * k.xScale;
        Device now(800, 400), walk(800, 400);
        g->DrawSpectrumLine(&now.dc, v, 3, k.xScale, xOffset, yScale, yOffset, left, top, right, bottom, 0, 1, 0);

        // The walk as it was: every bin's column, the extremes gathered bin by bin.
        auto col = [&](int i) { return CDrawWave::ToPixel(i * k.xScale + xOffset); };
        auto yOf = [&](double y) { return std::clamp(CDrawWave::ToPixel(y * yScale + yOffset), top, bottom); };
        // Room for two points per column and a few more, 2 x 700 + 10 = 1410; the walk stops
        // before a column that might not fit.
        const size_t room = 2 * static_cast<size_t>(right - left) + 10;
        std::vector<POINT> points;
        int xc = std::max(CDrawWave::ToPixel(3 * k.xScale + xOffset), left);
        float hi = v[3], lo = hi;
        for (int i = 4; i < k.bins; ++i) {
            if (col(i) != xc) {
                if (points.size() + 2 > room)
                    break;
                // A column is written when the next one begins, the highest value first and the
                // lowest only if it differs. NaN differs from itself, so a column that starts with
                // one gives two points. The last column is still open when the loop ends and is
                // not written; the drawer has to match that count.
                points.push_back(POINT{xc, yOf(hi)});
                if (hi != lo)
                    points.push_back(POINT{xc, yOf(lo)});
                xc = col(i);
                hi = lo = v[i];
                continue;
            }
            // The order of the arguments matters. std::max and std::min return the first one when
            // the comparison is false, so a NaN later in a column is ignored while a leading one
            // stays, and of two zeros with different signs the earlier is kept.
            hi = std::max(hi, v[i]);
            lo = std::min(lo, v[i]);
        }
        CPen pen(PS_SOLID, 1, g->SelectorColor(&walk.dc, 1));
        CPen* old = walk.dc.SelectObject(&pen);
        walk.dc.Polyline(points.data(), static_cast<int>(points.size()));
        // The old pen goes back before the local pen is destroyed, so the device never keeps a pen
        // that is gone.
        walk.dc.SelectObject(old);

        const auto curves = now.Ops(DrawOp::Polyline);
        ASSERT_EQ(curves.size(), 1u);
        // The counts must agree before the loop indexes both lists with the same i.
        ASSERT_EQ(curves[0].points.size(), points.size());
        for (size_t i = 0; i < points.size(); ++i)
            ASSERT_TRUE(curves[0].points[i].x == points[i].x && curves[0].points[i].y == points[i].y) << "point " << i;
        int differing = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 800; ++x)
                differing += now.dc.GetPixel(x, y) != walk.dc.GetPixel(x, y);
        EXPECT_EQ(differing, 0);
        // Shows that the comparison had a real curve to work on, since two empty lists would match
        // as well.
        EXPECT_GT(points.size(), 100u);
    }
}
