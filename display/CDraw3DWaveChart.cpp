// Display mode 4: the time-frequency chart. Each block is one column of cells coloured by level
// on a blue-cyan-green-yellow-red scale, low frequencies at the top; columns fill the width from
// the left, then every new one enters at the right edge and the chart scrolls left.
#include <algorithm>
#include <cmath>

#include "display/CDraw3DWave.h"
#include "display/LabelFormat.h"
#include "display/OctaveBandWalk.h"
#include "platform/gdi/CDC.h"

namespace {

// Upper bound on the ticks tried in DrawColorScale, so a step that is tiny against the range
// cannot keep its loop running for long.
constexpr int kMaxLabels = 2000;
// PrevBandX of a chart pane: end x of the last column, its start x, its index.
constexpr int kLastEnd = 0;
constexpr int kLastStart = 1;
constexpr int kLastIndex = 2;

// Rounds halves up for values from zero on, so 2.5 gives 3. NaN becomes 0 and huge values stop at
// a billion, because casting either of them to int would be undefined.
int Round(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v + 0.5, -1e9, 1e9));
}


// The comparisons are strict: rectangles that merely share an edge, such as rows 10..20 and
// 20..30, do not overlap.
bool Overlap(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

// Called once per block. A pending relayout draws the empty chart and sets BlockCount to -1, so
// that call adds no column; calls that find BlockCount at 0 or more add one column each.
void CDraw3DWave::DrawTimeFreqChart(CDC* dc)
{
    const int n = GetLineCount();
    double max, min;
    FollowLevelRange(max, min, n, nRangeFollowChart, bRelayoutChart);
    if (bRelayoutChart) {
        // Reads max and min again after the reset, so the scale drawn by LayoutChart belongs to
        // the fresh history and not to the values fetched above.
        StartHistoryRange(max, min);
        nRangeFollowChart = 1;
        BlockCount = -1;
        // With no column recorded for either pane, AdvanceChartColumn starts the next one at the
        // chart's left edge and ignores the old PrevBandX.
        bHasColumn[0] = bHasColumn[1] = 0;
        ChartColumnTimes.clear();
        // Leaving here keeps bRelayoutChart set, so the layout is tried again on the next call,
        // for instance once the window has grown.
        if (!LayoutChart(dc, max, min))
            return;
        bRelayoutChart = 0;
        ChartBlockCount = 0;
        UpdateMarkerScaleChart();
    }
    if (ChartBlockCount > n3DMapTime) {
        // The colours of the next period come from the extremes of the one that ended.
        RenewHistoryRange(max, min);
        nRangeFollowChart = 0;
        // Only the labels are redrawn. The bar's colours depend on the position between min and
        // max, so a new range does not change them.
        DrawColorScale(dc, Box[0].YBackTop, Box[1].YBackBase, max, min, false);
        ChartBlockCount = 0;
    }
    if (Box[0].XBackLeft <= Box[0].XFrontLeft && Box[0].YBackTop <= Box[0].YBackBase && BlockCount >= 0) {
        DrawChartColumn(dc, max, min);
        if (BlockCount == n - 1 && AutoFlag)
            DrawColorScale(dc, Box[0].YBackTop, Box[1].YBackBase, max, min, false);
    }
}

// Sets the geometry that the column, axis and marker code reads, then draws the empty chart.
// Returns 0 when the rectangle is too small, by which time the background may already be painted.
int CDraw3DWave::LayoutChart(CDC* dc, double max, double min)
{
    const int cw = CharWidth, ch = CharHeight;
    const GraphRectangle& g = GraphRect;
    nLabelGuardX = 0;
    if (!dc->IsPrinting()) {
        CBrush background(AppColor);
        dc->FillRect(RECT{g.left, g.top, g.right, g.bottom}, &background);
    }
    // Fifteen character widths on the left hold the level scale and ten on the right the frequency
    // labels. With a graph from 0 to 800 and CharWidth 8 the chart spans 120 to 720.
    const int left = g.left + 15 * cw, right = g.right - 10 * cw;
    if (right < left)
        return 0;
    const int t = g.top + ch, b = g.bottom - 2 * ch - 3;
    const bool both = Channel1Shown && Channel2Shown;
    // With a single channel both entries keep the full height. Callers can therefore take
    // Box[0].YBackTop and Box[1].YBackBase as the chart's top and bottom whether one or two panes
    // are shown.
    int top[2] = {t, t}, bottom[2] = {b, b};
    if (both) {
        // The panes part around the middle. With t = 16, b = 400 and a character height of 16, m
        // is 208 and k is 10, so the upper pane ends at 198 and the lower one starts at 218.
        const int m = (t + b) / 2, k = (2 * ch) / 3;
        bottom[0] = m - k;
        top[1] = m + k;
    }
    if (bottom[1] < top[1] || bottom[0] < top[0])
        return 0;
    for (int p = 0; p < 2; ++p) {
        // In this mode XBackLeft and XFrontLeft stand for the left and right edge of the flat
        // chart; the column code below reads them that way.
        Box[p].XBackLeft = left;
        Box[p].XFrontLeft = right;
        Box[p].YBackTop = top[p];
        Box[p].YBackBase = bottom[p];
        PaneLeft[p] = left;
        PaneRight[p] = right;
        PaneTop[p] = top[p];
        PaneBottom[p] = bottom[p];
        PaneShift[p] = 0;
    }

    CPen frame(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CBrush face(DeviceColor(dc, BaseColor, 0xFFFFFF));
    CPen* oldPen = dc->SelectObject(&frame);
    CBrush* oldBrush = dc->SelectObject(&face);
    for (int p = 0; p < (both ? 2 : 1); ++p)
        dc->Rectangle(left, top[p], right, bottom[p]);
    // The old objects go back before frame and face are destroyed at the end of the function,
    // since a GDI object must not be deleted while it is selected.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    for (int p = 0; p < (both ? 2 : 1); ++p)
        DrawFreqAxisAlong(dc, right, top[p], right, bottom[p], 1, both ? p : (Channel1Shown ? 0 : 1));
    DrawColorScale(dc, top[0], bottom[1], max, min, true);
    return 1;
}

// Draws the current block in each shown pane. AdvanceChartColumn has to come before
// FillChartColumn: it finds the column's place and, once the chart is full, scrolls and clears the
// strip that the fill then paints.
void CDraw3DWave::DrawChartColumn(CDC* dc, double max, double min)
{
    // SecFlg 0 shows milliseconds: 1.5 seconds become "1500.0", otherwise "1.5".
    const std::string label = LabelFormat("%.1lf", GetElapsedSeconds() * (SecFlg == 0 ? 1000 : 1));
    const bool both = Channel1Shown && Channel2Shown;
    int xs = 0, xe = 0;
    for (int p = 0; p < (both ? 2 : 1); ++p) {
        const int channel = p == 0 ? (Channel1Shown ? 0 : 1) : 1;
        AdvanceChartColumn(dc, BlockCount, p, xs, xe);
        FillChartColumn(dc, channel == 0 ? ChannelBuf1 : ChannelBuf2, xs, Box[p].YBackTop, xe, Box[p].YBackBase, max,
                        min, p, channel);
    }
    const size_t columns = n3DMapTime > 0 ? n3DMapTime : 1;
    ChartColumnTimes.push_back(label);
    // Keeps one label per column that fits the chart, dropping the oldest, so that
    // DrawChartTimeAxis can rebuild the axis from this list.
    while (ChartColumnTimes.size() > columns)
        ChartColumnTimes.pop_front();
    // While the chart fills, earlier columns stay put and only the new label is added. Once it
    // scrolls, every label has moved and the whole axis is drawn anew.
    if (BlockCount < int(columns))
        PlaceChartTimeLabel(dc, xe, label);
    else
        DrawChartTimeAxis(dc);
}

// Adds a tick and a label unless it would run into the previous one. This works only if labels
// arrive from left to right after nLabelGuardX was reset to 0.
void CDraw3DWave::PlaceChartTimeLabel(CDC* dc, int xe, const std::string& label)
{
    if (nLabelGuardX >= xe || nLabelGuardX >= Box[0].XFrontLeft)
        return;
    // Reserves the label's width plus three characters. For a count of 6, CharWidth 8 and xe = 200
    // the guard becomes 272, and columns ending at or before 272 get no label.
    nLabelGuardX = xe + (CharCount(label) + 3) * CharWidth;
    const int y = Box[(Channel1Shown && Channel2Shown) ? 1 : 0].YBackBase;
    CPen frame(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CPen* oldPen = dc->SelectObject(&frame);
    DrawSegment(dc, xe, y, xe, y + 4);
    unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->TextOut(xe, y + 4, label);
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldPen);
}

void CDraw3DWave::DrawChartTimeAxis(CDC* dc)
{
    const bool both = Channel1Shown && Channel2Shown;
    const int lowest = both ? 1 : 0;
    const int left = Box[0].XBackLeft, right = Box[0].XFrontLeft;
    const int y = Box[lowest].YBackBase;
    // A label may start just left of the chart's right edge and reach past it, under the
    // frequency labels' column, where the lowest of them may reach down into the strip as well.
    const RECT strip{left, y, GraphRect.right, y + 4 + CharHeight};
    // The fill also wipes whatever part of the frequency axis reaches into the strip, so that axis
    // is drawn again below. The clip keeps this second drawing off the part that was not erased.
    dc->FillSolidRect(strip, DeviceColor(dc, AppColor, 0xFFFFFF));
    dc->SelectClipRect(&strip);
    DrawFreqAxisAlong(dc, right, Box[lowest].YBackTop, right, Box[lowest].YBackBase, 1,
                      both ? 1 : (Channel1Shown ? 0 : 1));
    // Lifts the clip again; otherwise it would stay on the device context for all later drawing.
    dc->SelectClipRect(nullptr);
    // The shown columns on the grid of a fresh layout, the newest one ending at the right edge.
    const int columns = n3DMapTime > 0 ? n3DMapTime : 1;
    const int first = columns - int(ChartColumnTimes.size());
    nLabelGuardX = 0;
    for (size_t k = 0; k < ChartColumnTimes.size(); ++k)
        PlaceChartTimeLabel(dc, Round((first + int(k) + 1.0) * (right - left) / columns + left), ChartColumnTimes[k]);
}

// Finds the column's horizontal extent for block n and prepares its area. The first branch fills
// the chart from the left, the second makes room at the right edge by scrolling.
void CDraw3DWave::AdvanceChartColumn(CDC* dc, int n, int pane, int& xs, int& xe)
{
    const int left = Box[0].XBackLeft, right = Box[0].XFrontLeft;
    const int columns = n3DMapTime > 0 ? n3DMapTime : 1;
    const double width = right - left;
    // Column k spans boundary(k) .. boundary(k + 1) of an endless strip: whole pixels that add up
    // to the exact widths, so that even columns narrower than a pixel move the chart on.
    auto boundary = [&](double k) { return Round(k * width / columns); };
    if (n < columns) {
        xs = bHasColumn[pane] ? PrevBandX[pane][kLastEnd] : left;
        // The end is computed from n rather than by adding widths, so rounding does not build up.
        // With 400 columns on 600 pixels the ends lie 2, 3, 5 and 6 pixels from the left edge.
        xe = Round((n + 1.0) * width / columns + left);
        PrevBandX[pane][kLastEnd] = xe;
    } else {
        // Measured from the last drawn index, so skipped blocks widen the step. With 400 columns
        // on 300 pixels, blocks 400 to 403 scroll by 1, 1, 0 and 1 pixels; at 0 the column is
        // empty and nothing moves.
        const int w = std::clamp(boundary(n + 1.0) - boundary(PrevBandX[pane][kLastIndex] + 1.0), 0, right - left);
        xs = right - w;
        xe = right;
        const int top = Box[pane].YBackTop, bottom = Box[pane].YBackBase;
        if (w > 0) {
            const RECT area{left, top, right, bottom};
            dc->ScrollDC(-w, 0, &area, &area);
            dc->FillSolidRect(RECT{xs, top, right, bottom}, DeviceColor(dc, AppColor, 0xFFFFFF));
        }
    }
    PrevBandX[pane][kLastIndex] = n;
}

void CDraw3DWave::FillChartColumn(CDC* dc, const float* values, int xs, int top, int xe, int bottom, double max,
                                  double min, int pane, int channel)
{
    if (values && xs < xe) {
        if (Spector != 0)
            FillBandColumn(dc, values, xs, top, xe, bottom, max, min, channel);
        else
            FillBinColumn(dc, values, xs, top, xe, bottom, max, min, channel);
    }
    // Recorded even when nothing was painted, because AdvanceChartColumn has already moved past
    // this column and the next one must continue from there.
    if (pane == 0 || pane == 1) {
        bHasColumn[pane] = 1;
        PrevBandX[pane][kLastStart] = xs;
    }
}

namespace {

// Rows of a chart column: a frequency coordinate to its y, the lowest shown bin at the top.
struct ColumnRows {
    double u0, u1;
    int top, bottom;
    int Row(double u) const
    {
        // The clamp accepts u0 and u1 in either order, but they must differ. With u from 0 to 100
        // on rows 50 to 250, u = 25 gives row 100 and u = 130 stays on row 250.
        return Round(top + (std::clamp(u, std::min(u0, u1), std::max(u0, u1)) - u0) * (bottom - top) / (u1 - u0));
    }
};

} // namespace

// Paints one cell per group of bins that share a row, reaching down to the row of the next group.
// The group's highest level sets the colour, so a narrow peak survives when many bins fall on one
// pixel.
void CDraw3DWave::FillBinColumn(CDC* dc, const float* values, int xs, int top, int xe, int bottom, double max,
                                double min, int channel)
{
    int from, to;
    if (!ReadableBins(channel, from, to))
        return;
    const std::vector<double>& axis = BinAxisTable();
    auto uOf = [&](int i) { return i < int(axis.size()) ? axis[i] : BinToAxis(i, 0); };
    double u0 = BinToAxis(IndexStart[channel], 0), u1 = BinToAxis(IndexEnd[channel], 0);
    // A range of a single coordinate is widened by one on both sides, which keeps Row from
    // dividing by zero and puts the bin halfway down.
    if (u0 == u1) {
        u0 -= 1;
        u1 += 1;
    }
    const ColumnRows rows{u0, u1, top, bottom};
    auto level = [&](int i) { return std::clamp(double(values[i]), min, max); };
    int row = rows.Row(uOf(from));
    double highest = level(from);
    // Bins on rows 10, 10, 10 and 13 with levels 3, 7, 5 and 2 give a cell from 10 to 13 in the
    // colour of 7; level 2 then opens the cell at 13.
    for (int i = from + 1; i <= to; ++i) {
        const int r = rows.Row(uOf(i));
        if (r == row) {
            highest = std::max(highest, level(i));
            continue;
        }
        FillValueCell(dc, xs, row, xe, r, highest, max, min);
        row = r;
        highest = level(i);
    }
    if (row != bottom)
        FillValueCell(dc, xs, row, xe, bottom, highest, max, min);
}

// Like FillBinColumn, but the cells end at the band edges of the table chosen by Spector, and each
// takes the highest level among its band's bins.
void CDraw3DWave::FillBandColumn(CDC* dc, const float* values, int xs, int top, int xe, int bottom, double max,
                                 double min, int channel)
{
    int from, to;
    if (FFTMemFlag == 0 || !ReadableBins(channel, from, to))
        return;
    const std::vector<double>& axis = BinAxisTable();
    auto uOf = [&](int i) { return i < int(axis.size()) ? axis[i] : BinToAxis(i, 0); };
    double u0 = BinToAxis(IndexStart[channel], 0), u1 = BinToAxis(IndexEnd[channel], 0);
    if (u0 == u1) {
        u0 -= 1;
        u1 += 1;
    }
    const ColumnRows rows{u0, u1, top, bottom};
    auto level = [&](int i) { return std::clamp(double(values[i]), min, max); };
    OctaveBandWalk walk(BandTable(Spector));
    int start = rows.Row(uOf(from));
    if (!walk.Reach(uOf(from))) {
        // Every shown bin lies beyond the table's last band: the column shows no level.
        FillValueCell(dc, xs, start, xe, bottom, min, max, min);
        return;
    }
    double band = level(from);
    for (int i = from + 1; i <= to; ++i) {
        const double u = uOf(i);
        if (walk.Holds(u)) {
            band = std::max(band, level(i));
            continue;
        }
        // Bands narrower than a bin hold no bin of their own: they take the closed band's colour.
        do {
            // If a bin lies beyond edges at rows 40, 44 and 47, this loop closes three cells at
            // those rows in the same colour, and the bin's own level starts a new cell at 47.
            const int r = rows.Row(walk.UpperNote());
            FillValueCell(dc, xs, start, xe, r, band, max, min);
            start = r;
        } while (walk.Next() && !walk.Holds(u));
        if (walk.Done())
            break;
        band = level(i);
    }
    // Past the table's last band the column shows no level.
    FillValueCell(dc, xs, start, xe, bottom, walk.Done() ? min : band, max, min);
}

void CDraw3DWave::FillValueCell(CDC* dc, int left, int top, int right, int bottom, double v, double max, double min)
{
    // Empty cells are expected here, as neighbouring band edges can round to the same row.
    if (left >= right || top >= bottom)
        return;
    dc->FillSolidRect(RECT{left, top, right, bottom}, ValueToColor(v, max, min));
}

// Spreads min..max over 0 to 1020, four ramps of 255 steps, each moving one colour component.
// Position 0 is blue, 255 cyan, 510 green, 765 yellow and 1020 red.
COLORREF CDraw3DWave::ValueToColor(double v, double max, double min)
{
    // A flat range is widened evenly, so its one level lands at 510, in the middle of the scale,
    // and the division below stays defined.
    if (max == min) {
        max += 1;
        min -= 1;
    }
    // Callers keep v within min..max; the clamp only keeps a stray value off the wrapped colours.
    const int d = std::clamp(Round((v - min) * 1020 / (max - min)), 0, 1020);
    auto wrap = [](int x) { return static_cast<COLORREF>(((x % 256) + 256) % 256); };
    auto rgb = [](COLORREF r, COLORREF g, COLORREF b) { return r | (g << 8) | (b << 16); };
    if (d < 256)
        return rgb(0, wrap(d), 255);
    if (d <= 510)
        return rgb(0, 255, wrap(254 - d));
    // The offsets make the ramps join: d = 511 gives red 1 and d = 765 gives 255. In the last ramp
    // green falls from 254 at 766 to 0 at 1020.
    if (d <= 765)
        return rgb(wrap(d + 2), 255, 0);
    return rgb(255, wrap(252 - d), 0);
}

// Draws the level labels and channel names, and with withBar the colour bar too. Without it the
// erased area starts right of the bar, which stays on the window.
void CDraw3DWave::DrawColorScale(CDC* dc, int top, int bottom, double max, double min, bool withBar)
{
    const int cw = CharWidth, ch = CharHeight;
    const bool printing = dc->IsPrinting();
    // The scale stands left of the panes within the graph's rectangle (a printed page's starts
    // at its margin).
    const int x0 = GraphRect.left;
    if (!printing)
        dc->FillSolidRect(RECT{x0 + (withBar ? 2 : 5) * cw, GraphRect.top, x0 + 15 * cw, GraphRect.bottom}, AppColor);
    // Equal ends would make the divisions by top - bottom below fail.
    if (top == bottom)
        return;
    if (withBar && bottom >= top) {
        for (int y = top; y <= bottom; ++y) {
            const double v = min + double(y - bottom) * (max - min) / (top - bottom);
            dc->FillSolidRect(RECT{x0 + 2 * cw, y, x0 + 5 * cw, y + 1}, ValueToColor(v, max, min));
        }
    }
    if (max == -kRangeUnset && min == kRangeUnset)
        return;
    if (max == min) {
        max += 1;
        min -= 1;
    }
    // Pixels per level unit, negative because y grows downwards. With rows 20 to 220 and levels
    // -100 to 0, g is -2 and level -50 lands on row 120.
    const double g = (top - bottom) / (max - min);
    auto yOf = [&](double l) { return static_cast<int>(std::clamp(l * g + (bottom - g * min) + 0.5, -1e9, 1e9)); };
    unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    if (YDSP2 == 1)
        dc->TextOut(x0 + 2 * cw, top - ch, "dB");
    CPen frame(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CPen* oldPen = dc->SelectObject(&frame);
    double step, first;
    GetTickStep(max, min, step, first);
    bool any = false;
    RECT last;
    for (int k = 0; k < kMaxLabels && step > 0; ++k) {
        const double l = first + k * step;
        // Written as a negation so that a NaN level ends the loop as well.
        if (!(l <= max))
            break;
        const int y = yOf(l);
        const RECT box{x0 + 6 * cw, y, x0 + 15 * cw, y + ch};
        // A tick too close to the last drawn label is skipped together with its text. last is
        // compared only once any is set, since it has no value before that.
        if (any && Overlap(box, last))
            continue;
        dc->TextOut(x0 + 7 * cw, y - ch / 2, LabelFormat("%.1lf", l));
        DrawSegment(dc, x0 + 6 * cw, y, x0 + 5 * cw, y);
        last = box;
        any = true;
    }
    dc->SelectObject(oldPen);
    dc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
    const int left = Box[0].XBackLeft;
    // The channel names lie in the area erased above, so they are written again with each refresh
    // of the labels.
    if (Channel1Shown && Channel2Shown) {
        dc->TextOut(left, Box[0].YBackTop, "Ch1");
        dc->TextOut(left, Box[1].YBackTop, "Ch2");
    } else {
        dc->TextOut(left, Box[0].YBackTop, Channel1Shown ? "Ch1" : "Ch2");
    }
    dc->SetTextAlign(oldAlign);
}

// Sets pixels per frame for each pane from the edges stored by LayoutChart, so it must run after
// it. With 600 pixels for 60000 frames the scale is 0.01.
void CDraw3DWave::UpdateMarkerScaleChart()
{
    if (!SoundLoaded())
        return;
    // Widened to 64 bits before multiplying, as the byte count of a long file can exceed an int. A
    // result of 0 becomes 1 because it is the divisor below.
    int64_t frames = static_cast<int64_t>(nLineCount) * nLineStep / BlockAlign();
    if (frames == 0)
        frames = 1;
    for (int p = 0; p < 2; ++p) {
        XOffset[p] = PaneLeft[p];
        XScale[p] = double(PaneRight[p] - PaneLeft[p]) / frames;
    }
}
