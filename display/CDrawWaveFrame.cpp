// The frame shared by the waveform and spectrum displays: pane layout, legend, pane rectangles,
// the frequency, time and level axes with their labels and grid lines, and the marker lines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "display/CDraw3DWave.h"
#include "display/LabelFormat.h"
#include "platform/gdi/CDC.h"
#include "appbase/CPexamonAppBase.h"

namespace {

// A walk over ticks or band centres never takes more steps than this, whatever the range.
constexpr int kMaxTicks = 2000;
// COLORREF keeps red in its low byte, so the markers are pure red.
constexpr COLORREF kMarkerColor = 0x0000FF;

// Both comparisons are strict, so rectangles that only share an edge do not overlap: 0 to 10 and
// 10 to 20 both get their label.
bool Overlap(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The label rule of every axis: the first label is drawn, a later one only when its test
// rectangle stays clear of the last one drawn.
struct LabelRun {
    // last holds nothing until any is true, so any must be tested first.
    bool any = false;
    RECT last;
    // A refused label leaves last alone. Of the spans 0 to 30, 20 to 50 and 40 to 70 the second is
    // refused, and the third is tested against the first and drawn.
    bool Place(const RECT& r)
    {
        if (any && Overlap(r, last))
            return false;
        last = r;
        any = true;
        return true;
    }
};

void Line(CDC* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

// A tick walk: first, first + step, ... while the value is below the limit (or at it when
// inclusive). The value is computed from its index, so it cannot drift or stall.
template <typename F>
void WalkTicks(double first, double step, double limit, bool inclusive, F&& visit)
{
    // Refuses a zero, negative or NaN step, which would never reach the limit, before any tick is
    // visited.
    if (!(step > 0) || !std::isfinite(first) || !std::isfinite(limit))
        return;
    for (int k = 0; k < kMaxTicks; ++k) {
        double v = first + k * step;
        // From 0 by 10 to 30 the walk visits 0, 10 and 20, and 30 only when inclusive. The
        // comparisons are negated so that a NaN, as 0 times an infinite step gives, ends the walk.
        if (inclusive ? !(v <= limit) : !(v < limit))
            break;
        visit(v);
    }
}

} // namespace

// Printing swaps the chosen screen colour for a fixed one; without a device context the screen
// colour is used.
COLORREF CDrawWave::DeviceColor(CDC* dc, COLORREF screen, COLORREF printed)
{
    return dc && dc->IsPrinting() ? printed : screen;
}

// Lays out the panes, then draws the legend, outline and axes or lays back the kept copy of them.
// The pane edges, TwoPanes and OverlayMode are set before either path, since the curves and axes
// depend on them. Zero means there is no room to draw in; the layout members have been changed
// even so.
int CDrawWave::DrawFrame(CDC* dc)
{
    const int cw = CharWidth, ch = CharHeight;
    const GraphRectangle& g = GraphRect;
    const bool both = Channel1Shown && Channel2Shown;
    const bool spectrum = DisplayMode == 1;
    const bool waveform = DisplayMode == 0;

    // Ten character widths on the left leave room for the level labels and their caption.
    PaneLeft[0] = PaneLeft[1] = g.left + 10 * cw;
    PaneRight[0] = PaneRight[1] = g.right - 4 * cw;
    if (both)
        OverlayMode = OverlayFlg;
    const bool separate = both && ((spectrum && OverlayFlg == 0) || (waveform && n2ChMethod == 0));
    if (separate) {
        PaneTop[0] = g.top + ch;
        // With the graph from 0 to 400 and ch 15, spectrum panes run from 15 to 185 and 215 to
        // 370. The gap of two rows takes the first pane's frequency labels and the second's
        // legend; waveforms need less, as their time labels stand only under the lower pane.
        int mid = (g.bottom + g.top) / 2;
        int gap = spectrum ? ch : (2 * ch) / 3;
        PaneBottom[0] = mid - gap;
        PaneTop[1] = mid + gap;
        PaneBottom[1] = g.bottom - 2 * ch;
        TwoPanes = 1;
    } else {
        // The overlay choice means nothing for a single channel, and the spectrum drawing relies
        // on finding 0 here then.
        if (!both)
            OverlayMode = 0;
        PaneTop[0] = PaneTop[1] = g.top + ch;
        PaneBottom[0] = PaneBottom[1] = g.bottom - 2 * ch;
        TwoPanes = 0;
        // Lissajous figures need the same scale both ways, so the longer side is cut to the
        // shorter: 600 by 300 becomes 300 by 300, kept at the left top.
        if (both && waveform && n2ChMethod == 4) {
            int height = PaneBottom[0] - PaneTop[0];
            int width = PaneRight[0] - PaneLeft[0];
            if (height < width)
                PaneRight[0] = PaneLeft[0] + height;
            else
                PaneBottom[0] = PaneTop[0] + width;
            PaneRight[1] = PaneRight[0];
            PaneBottom[1] = PaneBottom[0];
        }
    }
    if (g.right < g.left || g.bottom < g.top)
        return 0;

    std::string key;
    const RECT area{g.left, g.top, g.right, g.bottom};
    // The key is made after the layout and before any drawing. On a match the copy replaces all
    // drawing below; otherwise the area is cleared first, as the pixels kept later must hold
    // nothing of an earlier picture.
    if (FrameCacheable) {
        key = FrameKey(dc);
        if (key == FrameCache.key && LayKeptFrame(dc, area))
            return 1;
        CBrush background(AppColor);
        dc->FillRect(area, &background);
    }

    // Legend, standing on the pane's top edge.
    unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
    const bool overlaid = both && ((spectrum && OverlayFlg != 0) || (waveform && n2ChMethod == 1));
    if (separate) {
        dc->TextOut(PaneLeft[0], PaneTop[0], "Channel-1");
        dc->TextOut(PaneLeft[1], PaneTop[1], "Channel-2");
        if (PaneBottom[1] < PaneTop[1]) {
            dc->SetTextAlign(oldAlign);
            return 0;
        }
    } else if (overlaid) {
        // The sample lines run at half the height of the text row. Channel 1 has SpecColor0 and
        // channel 2 SpecColor1, as the overlaid spectrum curves do.
        int y = PaneTop[0] - ch / 2;
        CPen pen0(PS_SOLID, 1, DeviceColor(dc, SpecColor0, 0xFF0000));
        CPen pen1(PS_SOLID, 1, DeviceColor(dc, SpecColor1, 0x0000FF));
        dc->TextOut(PaneLeft[0], PaneTop[0], "Channel-1");
        CPen* oldPen = dc->SelectObject(&pen0);
        Line(dc, PaneLeft[0] + 11 * cw, y, PaneLeft[0] + 18 * cw, y);
        dc->TextOut(PaneLeft[0] + 20 * cw, PaneTop[0], "Channel-2");
        dc->SelectObject(&pen1);
        Line(dc, PaneLeft[0] + 31 * cw, y, PaneLeft[0] + 38 * cw, y);
        dc->SelectObject(oldPen);
    } else if (both && waveform) {
        const char* legend = n2ChMethod == 2   ? "Channel-1 + Channel-2"
                             : n2ChMethod == 3 ? "Channel-1 - Channel-2"
                             : n2ChMethod == 4 ? "Lissajous's Figures"
                                               : nullptr;
        if (legend)
            dc->TextOut(PaneLeft[0], PaneTop[0], legend);
    } else if (!both) {
        dc->TextOut(PaneLeft[0], PaneTop[0], Channel1Shown ? "Channel-1" : "Channel-2");
    }
    dc->SetTextAlign(oldAlign);

    if (PaneRight[0] < PaneLeft[0] || PaneBottom[0] < PaneTop[0])
        return 0;
    // As every rectangle the graph draws, the outline leaves out the right and bottom edges given:
    // a curve clamped to PaneBottom lies just under the frame's lowest line.
    CPen framePen(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CBrush baseBrush(DeviceColor(dc, BaseColor, 0xFFFFFF));
    CPen* oldPen = dc->SelectObject(&framePen);
    CBrush* oldBrush = dc->SelectObject(&baseBrush);
    dc->Rectangle(PaneLeft[0], PaneTop[0], PaneRight[0], PaneBottom[0]);
    if (TwoPanes)
        dc->Rectangle(PaneLeft[1], PaneTop[1], PaneRight[1], PaneBottom[1]);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    DrawAxes(dc);
    // A picture that cannot give its pixels leaves the kept frame as it was: it still is the frame
    // of its key.
    if (FrameCacheable) {
        // A frame is copied only when its key comes up a second time running: the first drawing
        // notes key A in drawnOnce, the second copies the pixels out, the third finds A in
        // FrameCache.key and lays them back. A frame that changes with every picture thus costs no
        // copy. The copy is made before DrawFrame returns, so it holds no curves.
        if (key != FrameCache.drawnOnce) {
            FrameCache.drawnOnce = std::move(key);
        } else if (dc->CopyPixelsOut(area, FrameCache.pixels)) {
            FrameCache.key = std::move(key);
            FrameCache.drawnOnce.clear();
            FrameCache.laidOn = dc;
            // From here on only what is drawn over the frame counts as damage, which LayKeptFrame
            // relies on for its partial copy.
            dc->Changes(CDC::ChangeReader::KeptBackground).Clear();
        }
    }
    return 1;
}

bool CDrawWave::LayKeptFrame(CDC* dc, const RECT& area)
{
    // Only the window picture is written by its own context alone: there, what its context has not
    // drawn since it last held this frame still is the frame. Any other picture gets all of it.
    PixelDamage& drawnOver = dc->Changes(CDC::ChangeReader::KeptBackground);
    const bool partial = dc == FrameCache.laidOn && dc->GetKind() == CDC::Kind::Window;
    // On failure laidOn and the damage stay as they are, and DrawFrame draws the frame anew.
    if (!(partial ? dc->CopyPixelsIn(area, FrameCache.pixels, drawnOver) : dc->CopyPixelsIn(area, FrameCache.pixels)))
        return false;
    FrameCache.laidOn = dc;
    drawnOver.Clear();
    return true;
}

namespace {

// Adds the raw bytes of a value. Each has a fixed size, so neighbours cannot run together; values
// that are equal but differ in bytes, such as 0.0 and -0.0, only cause a fresh drawing.
template <typename T>
void Append(std::string& key, const T& value)
{
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

// A value the frame depends on but the key lacks would bring back an outdated frame, so new inputs
// of the axes must be added here. Pane edges and OverlayMode are left out because DrawFrame
// derives them from these values.
std::string CDrawWave::FrameKey(CDC* dc) const
{
    // Everything DrawFrame, DrawAxes and the axes read, and the picture they draw on.
    std::string key;
    key.reserve(256);
    for (int v : {GraphRect.left, GraphRect.top, GraphRect.right, GraphRect.bottom, dc->Width(), dc->Height(),
                  CharWidth, CharHeight, DisplayMode, Channel1Shown, Channel2Shown, OverlayFlg, n2ChMethod,
                  FFTMemFlag, Spector, DataCount, IndexStart[0], IndexStart[1], IndexEnd[0], IndexEnd[1], SecFlg,
                  YDSP2})
        Append(key, v);
    for (COLORREF c : {AppColor, FrameColor, BaseColor, SpecColor0, SpecColor1, ScaleFont.TextColor})
        Append(key, c);
    Append(key, DataFormat.nSamplesPerSec);
    Append(key, ShownMax);
    Append(key, ShownMin);
    Append(key, ScaleFont.LogFont);
    return key;
}

void CDrawWave::DrawAxes(CDC* dc)
{
    if (DisplayMode == 1) {
        auto axis = [&](int c) {
            if (FFTMemFlag == 0)
                DrawLinearFreqAxis(dc, c);
            else if (Spector != 0)
                DrawOctaveAxis(dc, c);
            else
                DrawLogFreqAxis(dc, c);
        };
        // An overlay has one pane and so one axis, by channel 1's range. With channel 2 alone,
        // OverlayMode is 0 and axis(1) draws by its own range in a pane that coincides with the
        // first.
        if (Channel1Shown || OverlayMode != 0)
            axis(0);
        if (Channel2Shown && OverlayMode == 0)
            axis(1);
    } else if (DisplayMode == 0) {
        if (Channel1Shown && Channel2Shown && n2ChMethod == 4)
            DrawLissajousAxis(dc);
        else
            DrawTimeAxis(dc);
    }
    DrawLevelAxis(dc, PaneLeft[0], PaneRight[0], PaneTop[0], PaneBottom[0], PaneTop[1], PaneBottom[1], 1);
}

namespace {

// What the three frequency axes share: pen, alignment, the labels under pane c and the caption.
struct FreqAxisPainter {
    CDC* dc;
    CPen pen;
    CPen* oldPen;
    unsigned oldAlign;
    FreqAxisPainter(CDC* d, COLORREF frame) : dc(d), pen(PS_SOLID, 1, frame)
    {
        oldPen = dc->SelectObject(&pen);
        oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
    }
    // The destructor body runs before the pen member is destroyed, so the old pen is back in dc by
    // then, on every way out of an axis.
    ~FreqAxisPainter()
    {
        dc->SetTextAlign(oldAlign);
        dc->SelectObject(oldPen);
    }
};

} // namespace

void CDrawWave::DrawLinearFreqAxis(CDC* dc, int c)
{
    FreqAxisPainter painter(dc, DeviceColor(dc, FrameColor, 0x000000));
    const int cw = CharWidth, ch = CharHeight;
    // Hertz per bin: 48000 samples per second and DataCount 1024 give 23.4375, so IndexEnd 512
    // stands at 12000 Hz.
    double h = DataCount == 0 ? 10.0 : double(DataFormat.nSamplesPerSec) / (2.0 * DataCount);
    double lo = IndexStart[c] * h, hi = IndexEnd[c] * h;
    if (lo == hi) {
        lo -= 1;
        hi += 1;
    }
    const double width = PaneRight[c] - PaneLeft[c];
    double step, first;
    GetTickStep(hi, lo, step, first);
    LabelRun run;
    const int y = PaneBottom[c] + 1;
    WalkTicks(first, step, hi, false, [&](double f) {
        int x = ToPixel(PaneLeft[c] + (f - lo) * width / (hi - lo));
        std::string label = LabelFormat(" %-.1lf ", f);
        // A label without room loses its grid line as well, unlike on the octave axis, where each
        // centre keeps its line.
        if (!run.Place(RECT{x, y, x + CharCount(label) * cw, y + ch}))
            return;
        dc->TextOut(x, y, label);
        Line(dc, x, PaneTop[c], x, PaneBottom[c]);
    });
    dc->TextOut((GraphRect.left + GraphRect.right) / 2, GraphRect.bottom - ch, "Hz");
}

void CDrawWave::DrawLogFreqAxis(CDC* dc, int c)
{
    FreqAxisPainter painter(dc, DeviceColor(dc, FrameColor, 0x000000));
    const int cw = CharWidth, ch = CharHeight;
    double a = BinToAxis(IndexStart[c], 1), b = BinToAxis(IndexEnd[c], 1);
    if (a == b) {
        a -= 1;
        b += 1;
    }
    const double width = PaneRight[c] - PaneLeft[c];
    double step, first;
    GetTickStep(b, a, step, first);
    if (FFTMemFlag != 1)
        step = 1.0;   // one semitone
    LabelRun run;
    const int y = PaneBottom[c] + 1;
    WalkTicks(first, step, b, false, [&](double m) {
        std::string label;
        // FormatFreqLabel rounds and returns the position of what it wrote, and the line stands
        // there: 2.5 on the log axis is 316 Hz, labelled 300 and drawn at 2.477. Rounding down can
        // pass the left edge, hence the range test; two ticks with the same label land on one
        // place and LabelRun drops the second.
        double p = FormatFreqLabel(m, label, 0, 1);
        if (!(a <= p && p <= b))
            return;
        int x = ToPixel(PaneLeft[c] + (p - a) * width / (b - a));
        if (!run.Place(RECT{x, y, x + (CharCount(label) + 1) * cw, y + ch}))
            return;
        dc->TextOut(x, y, label);
        Line(dc, x, PaneTop[c], x, PaneBottom[c]);
    });
    dc->TextOut((GraphRect.left + GraphRect.right) / 2, GraphRect.bottom - ch, FFTMemFlag == 1 ? "Hz" : "scale");
}

void CDrawWave::DrawOctaveAxis(CDC* dc, int c)
{
    FreqAxisPainter painter(dc, DeviceColor(dc, FrameColor, 0x000000));
    const int cw = CharWidth, ch = CharHeight;
    double a = BinToAxis(IndexStart[c], 0), b = BinToAxis(IndexEnd[c], 0);
    if (a == b) {
        a -= 1;
        b += 1;
    }
    // Labels may be coarser than the bars: with Spector 3 a range up to 20 notes uses kind 3, up
    // to 80 kind 2 and beyond that kind 1. The cast cuts the fraction, so 20.9 still counts as 20.
    const int span = static_cast<int>(b - a);
    int kind = 1;
    if (Spector == 3)
        kind = span <= 20 ? 3 : span <= 80 ? 2 : 1;
    else if (Spector == 2)
        kind = span <= 80 ? 2 : 1;
    const double width = PaneRight[c] - PaneLeft[c];
    LabelRun run;
    const int y = PaneBottom[c] + 1;
    // Band centres from the table only: past the last centre the lookup answers a default that
    // may lie below the walk, which ends it.
    double m = a;
    for (int k = 0; k < kMaxTicks; ++k) {
        double next = BandBoundaryNote(m, kind, 0);
        if (!(next > m) || next >= b)
            break;
        m = next;
        if (m <= a)
            continue;
        int x = ToPixel(PaneLeft[c] + (m - a) * width / (b - a));
        std::string label = LabelFormat(" %.1lf ", NoteToHz(m));
        if (run.Place(RECT{x, y, x + (CharCount(label) + 1) * cw, y + ch}))
            dc->TextOut(x, y, label);
        Line(dc, x, PaneTop[c], x, PaneBottom[c]);
    }
    dc->TextOut((GraphRect.left + GraphRect.right) / 2, GraphRect.bottom - ch, FFTMemFlag == 1 ? "Hz" : "scale");
}

void CDrawWave::DrawTimeAxis(CDC* dc)
{
    FreqAxisPainter painter(dc, DeviceColor(dc, FrameColor, 0x000000));
    const int cw = CharWidth, ch = CharHeight;
    double rate = DataFormat.nSamplesPerSec ? DataFormat.nSamplesPerSec : 44100.0;
    // The axis counts from the left edge, not from the start of the block: 4410 samples at 44100
    // per second run from 0 to 0.1 s. The 1e-10 keeps the division by d below defined.
    double d = (IndexEnd[0] - IndexStart[0]) / rate;
    if (d == 0)
        d = 1e-10;
    const bool separate = Channel1Shown && Channel2Shown && n2ChMethod == 0;
    const int lower = separate ? 1 : 0;
    const double width = PaneRight[0] - PaneLeft[0];
    double step, first;
    GetTickStep(d, 0, step, first);
    LabelRun run;
    const int y = PaneBottom[lower] + 1;
    WalkTicks(0.0, step, d, false, [&](double t) {
        int x = ToPixel(PaneLeft[0] + t * width / d);
        std::string label = SecFlg == 1 ? LabelFormat(" %.3lf ", t) : LabelFormat(" %.1lf ", t * 1000);
        if (!run.Place(RECT{x, y, x + CharCount(label) * cw, y + ch}))
            return;
        dc->TextOut(x, y, label);
        Line(dc, x, PaneTop[0], x, PaneBottom[0]);
        if (separate)
            Line(dc, x, PaneTop[1], x, PaneBottom[1]);
    });
    dc->TextOut((PaneLeft[0] + PaneRight[0]) / 2, GraphRect.bottom - ch, SecFlg == 1 ? "sec" : "msec");
}

void CDrawWave::DrawLissajousAxis(CDC* dc)
{
    FreqAxisPainter painter(dc, DeviceColor(dc, FrameColor, 0x000000));
    const int cw = CharWidth, ch = CharHeight;
    double max = ShownMax, min = ShownMin;
    if (max == min) {
        max += 1;
        min -= 1;
    }
    const double width = PaneRight[0] - PaneLeft[0];
    dc->TextOut((PaneLeft[0] + PaneRight[0]) / 2, PaneBottom[0] + ch, Channel1Shown ? "Ch1" : "Ch2");
    double step, first;
    GetTickStep(max, min, step, first);
    LabelRun run;
    const int y = PaneBottom[0];
    // max itself gets a tick. The box is centred as the text is, with a little room to spare: five
    // characters give three widths on each side.
    WalkTicks(first, step, max, true, [&](double v) {
        int x = ToPixel(PaneLeft[0] + (v - min) * width / (max - min));
        std::string label;
        FormatLevelLabel(v, label, step);
        int half = (CharCount(label) / 2 + 1) * cw;
        if (!run.Place(RECT{x - half, y, x + half, y + ch}))
            return;
        dc->TextOut(x, y, label);
        Line(dc, x, PaneTop[0], x, PaneBottom[0]);
    });
}

void CDrawWave::DrawLevelAxis(CDC* dc, int left, int right, int top1, int bottom1, int top2, int bottom2, int grid)
{
    const int cw = CharWidth, ch = CharHeight;
    const bool both = Channel1Shown && Channel2Shown;
    double max = ShownMax, min = ShownMin;
    bool rightHand = false;
    if (DisplayMode == 3) {
        // Display mode 3 must only be set on a CDraw3DWave, or this cast is wrong. Its range is
        // the frozen one; the strip beside the panes is cleared because labels of an earlier range
        // may still stand there.
        auto* self = static_cast<CDraw3DWave*>(this);
        max = self->dFrozenMax;
        min = self->dFrozenMin;
        TwoPanes = both ? 1 : 0;
        rightHand = n3DDirection == 1 && dXFPar > 0;
        if (!dc->IsPrinting()) {
            CBrush strip(AppColor);
            int x0 = rightHand ? right + 1 : 0, x1 = rightHand ? GraphRect.right : left;
            int lift = n3DDirection == 1 ? ch : 1;
            dc->FillRect(RECT{x0, top1 - lift, x1, bottom1 + 1}, &strip);
            if (both)
                dc->FillRect(RECT{x0, top2 - lift, x1, bottom2 + 1}, &strip);
        }
    }
    if (max == -kRangeUnset && min == kRangeUnset)
        return;   // no block analysed since the range was reset
    if (max == min) {
        max += 1;
        min -= 1;
    }
    const bool twoPanes = TwoPanes != 0;
    // Larger values lie higher: with top 20, bottom 220 and range 0 to 100, the value 25 stands at
    // 170.
    auto yOf = [&](double v, int top, int bottom) { return ToPixel(bottom + (v - min) * (top - bottom) / (max - min)); };

    CPen pen(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CPen* oldPen = dc->SelectObject(&pen);
    unsigned oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
    const bool levelInDb = YDSP2 == 1 && (DisplayMode == 1 || DisplayMode == 3 || DisplayMode == 4);
    const int captionX = rightHand ? right + 7 * cw : left - 7 * cw;
    if (levelInDb) {
        dc->TextOut(captionX, (top1 + bottom1) / 2, "dB");
        if (both)
            dc->TextOut(captionX, (top2 + bottom2) / 2, "dB");
    } else if (DisplayMode == 0 && both && n2ChMethod == 4) {
        dc->TextOut(captionX, (top1 + bottom1) / 2, "Ch2");
    }

    dc->SetTextAlign(rightHand ? (TA_LEFT | TA_BASELINE) : (TA_RIGHT | TA_BASELINE));
    const int textX = rightHand ? right + cw : left;
    const int testLeft = rightHand ? right : 0, testRight = rightHand ? GraphRect.right : left;
    const int lineFrom = rightHand ? right : left;
    const int lineTo = grid ? right : (rightHand ? right + cw / 2 : left - cw / 2);
    double step, first;
    GetTickStep(max, min, step, first);
    LabelRun run[2];
    bool lowest = true;
    WalkTicks(first, step, max, true, [&](double v) {
        std::string label;
        FormatLevelLabel(v, label, step);
        for (int p = 0; p < (twoPanes ? 2 : 1); ++p) {
            int y = p == 0 ? yOf(v, top1, bottom1) : yOf(v, top2, bottom2);
            // The lowest label stands on its line so that it does not hang below the pane; the
            // others are centred. With ch 16 and lines at 200 and 190 the boxes are 184 to 200 and
            // 182 to 198: the second label is dropped, its line still drawn.
            int baseline = lowest ? y : y + ch / 2;
            if (run[p].Place(RECT{testLeft, baseline - ch, testRight, baseline}))
                dc->TextOut(textX, baseline, label);
            Line(dc, lineFrom, y, lineTo, y);
        }
        lowest = false;
    });
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldPen);
}

void CDrawWave::DrawMarkers(CDC* dc, int c, int top, int bottom)
{
    if (c < 0 || c > 1)
        return;
    const bool chart = DisplayMode == 4;
    dc->SetTextColor(ScaleFont.TextColor);
    // Most blocks have no marker: then no font is made for their numbers.
    const int count = std::clamp<int>(MarkerTable.Count[c], 0, MarkerTableRecord::kSlots);
    if (count == 0)
        return;
    int oldMode = dc->SetBkMode(chart ? OPAQUE : TRANSPARENT);
    COLORREF oldBk = dc->SetBkColor(AppColor);
    unsigned oldAlign = dc->SetTextAlign(chart ? (TA_CENTER | TA_BOTTOM) : (TA_LEFT | TA_TOP));
    LOGFONTW lf;
    CPexamonAppBase::ScaleLogFont(lf, dc, ScaleFont.LogFont);
    lf.lfHeight = static_cast<int>(lf.lfHeight * 0.9);
    CFont font;
    CFont* oldFont = font.CreateFontIndirect(&lf) ? dc->SelectObject(&font) : nullptr;
    CPen pen(PS_SOLID, 1, kMarkerColor);
    CPen* oldPen = dc->SelectObject(&pen);
    const int useBlock = DisplayMode == 0 || DisplayMode == 2;
    for (int i = 0; i < count; ++i) {
        // SampleToX answers -1 for a marker that has no place to be drawn. The number drawn is the
        // table index, so skipping one does not renumber the rest.
        int x = SampleToX(MarkerTable.Position[c][i], c, useBlock);
        if (x == -1)
            continue;
        Line(dc, x, top, x, bottom);
        dc->TextOut(chart ? x : x + 3, top, LabelFormat("%d", i));
    }
    dc->SelectObject(oldPen);
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SetTextAlign(oldAlign);
    dc->SetBkColor(oldBk);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(ScaleFont.TextColor);
}

double CDrawWave::FormatLevelLabel(double value, std::string& text, double step)
{
    // Decimals follow the tick step: 0.25 gives two, 5 one, 10 none. The trailing space keeps
    // right-aligned labels off the frame.
    const char* format = std::fabs(step) < 1 ? "%.2f " : std::fabs(step) < 10 ? "%.1f " : "%.0f ";
    text = LabelFormat(format, value);
    // A tick that lands a rounding error below zero reads as zero.
    if (text == LabelFormat(format, -0.0))
        text = LabelFormat(format, 0.0);
    return value;
}

// Writes the label and returns the position where it belongs, which is the argument itself except
// for FFTMemFlag 1 with hzFlag 0, where the position is log10 of hertz and follows the rounding.
double CDrawWave::FormatFreqLabel(double position, std::string& text, int hzFlag, int padFlag)
{
    static const char* const kJapaneseNames[12] = {"ド", "ド#", "ﾚ", "ﾚ#", "ﾐ", "ﾌｧ", "ﾌｧ#", "ｿ", "ｿ#", "ﾗ", "ﾗ#", "ｼ"};
    static const char* const kLetterNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    double result = position;
    switch (FFTMemFlag) {
    case 1:
        if (hzFlag) {
            double f = NoteToHz(position);
            text = f < 10     ? LabelFormat("%.2lf", f)
                   : f < 100  ? LabelFormat("%.1lf", f)
                   : f < 1000 ? LabelFormat("%.0lf", f)
                              : LabelFormat("%.1lfK", f / 1000);
        } else {
            double f = std::pow(10.0, position);
            if (f < 10) {
                text = f < 0.1 ? LabelFormat("%.2lf", f) : f < 1 ? LabelFormat("%.1lf", f) : LabelFormat("%1.0lf", f);
                double shown = std::strtod(text.c_str(), nullptr);
                // A frequency such as 0.004 is written 0.00, whose logarithm would be minus
                // infinity; the first bin's takes its place.
                if (shown <= 0)
                    shown = BinToHz(1);
                result = std::log10(shown);
            } else {
                double r;
                if (f < 100) {
                    r = static_cast<int>(f / 10) * 10.0;
                    text = LabelFormat("%2.0lf", r);
                } else if (f < 1000) {
                    r = static_cast<int>(f / 100) * 100.0;
                    text = LabelFormat("%3.0lf", r);
                } else {
                    // Cut down to whole thousands, 12500 becoming 12.0K; the cap keeps the cast
                    // within int.
                    r = static_cast<int>(std::min(f / 1000, 2e9)) * 1000.0;
                    text = LabelFormat("%-4.1lfK", r / 1000);
                }
                result = std::log10(r);
            }
        }
        break;
    case 2:
    case 3: {
        // Position is a note number: 69 gives remainder 9, the name A, and 69 / 12 = 5, so A5 with
        // the letter names. The absolute value keeps the index inside the table.
        int d = static_cast<int>(std::clamp(position + 0.5, -1e6, 1e6));
        const char* const* names = FFTMemFlag == 2 ? kJapaneseNames : kLetterNames;
        text = std::string(names[std::abs(d % 12)]) + LabelFormat("%d", d / 12);
        break;
    }
    default:
        text = LabelFormat("%d", static_cast<int>(std::clamp(position + 0.5, -2e9, 2e9)));
        break;
    }
    if (padFlag)
        text = " " + text + " ";
    return result;
}
