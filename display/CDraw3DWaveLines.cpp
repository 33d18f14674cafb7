// Display mode 3 with frequency across: one line per block. A live block scrolls the picture on
// the window back by one line step and draws the new line in front; a redraw from the file draws
// the lines front to back against a floating horizon, so that earlier lines hide what lies below
// them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/CDraw3DWave.h"
#include "display/LabelFormat.h"
#include "display/OctaveBandWalk.h"
#include "platform/gdi/CDC.h"

namespace {

// The maximum is reset to minus this value and the minimum to plus it, so the first level of
// ordinary size replaces both.
constexpr double kRangeReset = 1e10;
// Stands in when the format gives 0 bytes per second, which would otherwise be a division by zero
// in the time label; position 352800 then reads as 2 seconds.
constexpr uint32_t kDefaultBytesPerSecond = 176400;

int Round(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v + 0.5, -1e9, 1e9));
}

} // namespace

// Fetches the range to draw with and, while following is on under AutoFlag, records the shown
// extremes. max and min are read first, so the update of the frozen pair does not alter what this
// call returns.
void CDraw3DWave::FollowLevelRange(double& max, double& min, int lineCount, int follow, int relayoutPending)
{
    GetLevelRange(max, min, BlockCount < lineCount);
    if (follow != 1 || !AutoFlag)
        return;
    dHistoryMax = std::max(dHistoryMax, ShownMax);
    dHistoryMin = std::min(dHistoryMin, ShownMin);
    // Skipped while a relayout is pending, because StartHistoryRange is about to replace the
    // frozen pair anyway.
    if (!relayoutPending && (dFrozenMax != ShownMax || dFrozenMin != ShownMin)) {
        dFrozenMax = ShownMax;
        dFrozenMin = ShownMin;
    }
}

void CDraw3DWave::StartHistoryRange(double& max, double& min)
{
    // Both pairs are reset before GetLevelRange is asked again, so the old picture's extremes do
    // not carry over into the history of the new one.
    dHistoryMax = dFrozenMax = -kRangeReset;
    dHistoryMin = dFrozenMin = kRangeReset;
    GetLevelRange(max, min, true);
    // The level axis of the fresh picture shows the range its first lines are drawn with, not
    // the reset values.
    if (AutoFlag) {
        dFrozenMax = max;
        dFrozenMin = min;
    }
}

void CDraw3DWave::RenewHistoryRange(double& max, double& min)
{
    // The collected extremes must be copied before the history is reset, or they would be lost.
    // The range returned is then fetched with the new frozen pair in place.
    dFrozenMax = dHistoryMax;
    dFrozenMin = dHistoryMin;
    dHistoryMax = -kRangeReset;
    dHistoryMin = kRangeReset;
    GetLevelRange(max, min, false);
}

// Changes pens when a line enters or leaves the marked frequency range. inRange has to match the
// selected pen, so the caller starts each line with false and the normal pen and passes rising
// bins, one call per bin.
void CDraw3DWave::SwitchColourRange(CDC* dc, int bin, bool& inRange, CPen& normal, CPen& coloured)
{
    if (!n3DColorFlag2)
        return;
    const int b1 = static_cast<int>(HzToBin(nColorStart));
    const int b2 = static_cast<int>(HzToBin(nColorEnd));
    // With b1 = 10 and b2 = 20 the coloured pen is selected at bin 10 and given up at bin 20. The
    // callers switch before drawing, so the change applies from the segment that leads to that
    // bin.
    if (!inRange && b1 <= bin && bin <= b2) {
        inRange = true;
        dc->SelectObject(&coloured);
    } else if (inRange && (bin <= b1 || bin >= b2)) {
        inRange = false;
        dc->SelectObject(&normal);
    }
}

void CDraw3DWave::Draw3DFreq(CDC* dc)
{
    const int n = GetLineCount();
    double max, min;
    FollowLevelRange(max, min, n, nRangeFollow3D, bRelayout3D);
    if (bRelayout3D) {
        dLabelRun = 0;
        StartHistoryRange(max, min);
        nRangeFollow3D = 1;
        bPrevLine[0] = bPrevLine[1] = 0;
        BlockCount = -1;
        // On failure bRelayout3D stays set, so the next call lays the picture out again.
        if (!Layout3D(dc))
            return;
        bRelayout3D = 0;
        UpdateMarkerScale3D();
    } else if (FromFile && BlockCount > n) {
        nRangeFollow3D = 0;
        RenewHistoryRange(max, min);
        bPrevLine[0] = bPrevLine[1] = 0;
        BlockCount = 0;
        if (!Layout3D(dc)) {
            // Layout3D failed after the counters were already reset, so a full relayout is
            // requested for the next call.
            bRelayout3D = 1;
            return;
        }
    }
    if (BlockCount < 0)
        return;
    CPen pen(PS_SOLID, 1, DeviceColor(dc, SpecColor0, 0xFF0000));
    CPen* oldPen = dc->SelectObject(&pen);
    const BoxGeometry& upper = Box[0];
    const BoxGeometry& lower = Box[1];
    auto levelAxis = [&] {
        DrawLevelAxis(dc, upper.XFrontLeft, upper.XFrontRight, upper.YFrontTop, upper.YFrontBase, lower.YFrontTop,
                      lower.YFrontBase, 0);
    };
    if (!FromFile) {
        // While RotateActive is set a live block draws nothing here, and the step carries and
        // label run stay as they are.
        if (!RotateActive) {
            ScrollLive3D(dc, max, min);
            levelAxis();
        }
    } else {
        DrawFileLine3D(dc, max, min);
        // The file's level axis is drawn once, after the last line, whereas the live picture gets
        // it after each scroll.
        if (BlockCount == n - 1) {
            levelAxis();
            CursorDrawn = 0;
        }
    }
    dc->SelectObject(oldPen);
}

// Sideways shift of a time label: how far the box's slanting side edge moves within one character
// height, with the sign turned. An edge going 100 pixels sideways over 50 down gives -32 for a
// character height of 16.
int CDraw3DWave::TimeLabelShift() const
{
    // A box without vertical depth has no slope to divide by, so a fixed shift of 1 is used.
    const BoxGeometry& b = Box[0];
    if (b.YFrontBase == b.YBackBase)
        return 1;
    return -static_cast<int>(double(b.XFrontLeft - b.XBackLeft) * CharHeight / (b.YFrontBase - b.YBackBase) + 0.5);
}

// For each pane the order is label, scroll, clearing, new line, box edges. The label and the older
// lines travel with the scroll, and the new line needs the strip that the scroll has freed.
void CDraw3DWave::ScrollLive3D(CDC* dc, double max, double min)
{
    const int ch = CharHeight;
    CBrush face(DeviceColor(dc, BaseColor, 0xFFFFFF));
    CBrush background(DeviceColor(dc, AppColor, 0xFFFFFF));
    CBrush* oldBrush = dc->SelectObject(&face);

    // Only whole pixels can be scrolled, so the fraction is carried to the next block. Steps of
    // 1.4 move the picture by 1, 1 and 2 pixels and leave 0.2, which keeps the long-run speed
    // exact.
    const double sx = dStepX + dCarryX;
    const int dx = static_cast<int>(sx);
    dCarryX = sx - dx;
    const double sy = dStepY + dCarryY;
    const int dy = static_cast<int>(sy);
    dCarryY = sy - dy;

    // A label is due whenever the run is 0. With a character height of 16 and 3 pixels per line
    // the run reaches 33 after eleven lines, so the twelfth is labelled again.
    if (dLabelRun > 2.0 * ch)
        dLabelRun = 0;
    const bool labelDue = dLabelRun == 0;
    std::string label;
    if (labelDue)
        label = LabelFormat("%.1lf", GetElapsedSeconds() * (SecFlg == 0 ? 1000 : 1));
    const int s = TimeLabelShift();
    const bool back = dXFPar >= 0;

    const bool both = Channel1Shown && Channel2Shown;
    for (int p = 0; p < (both ? 2 : 1); ++p) {
        const BoxGeometry& b = Box[p];
        // The scrolled area runs from the back edge to the front edge on the side to which the box
        // leans, one pixel inside so that the outer frame stays in place.
        const RECT scroll = back ? RECT{b.XBackLeft + 1, b.YBackTop + 1, b.XFrontRight, b.YFrontBase - 1}
                                 : RECT{b.XFrontLeft + 1, b.YBackTop + 1, b.XBackRight, b.YFrontBase - 1};
        if (labelDue) {
            unsigned oldAlign = dc->SetTextAlign(back ? (TA_RIGHT | TA_BOTTOM) : (TA_LEFT | TA_BOTTOM));
            dc->TextOut((back ? XFrontStart : XFrontEnd) + s, b.YFrontBase - 1, label);
            dc->SetTextAlign(oldAlign);
        }
        dc->ScrollDC(dx, dy, &scroll, &scroll);

        // What the scroll uncovered: the side strip at the front and the strip under the new line.
        const int sideLeft = back ? b.XFrontRight + dx : b.XFrontLeft + 1;
        const int sideRight = back ? b.XFrontRight : b.XFrontLeft + 1 + dx;
        dc->FillRect(RECT{sideLeft, b.YFrontTop + 1, sideRight, b.YFrontBase - 1}, &face);
        dc->FillRect(RECT{sideLeft, b.YBackTop + 1, sideRight, b.YFrontTop}, &background);
        // dy is zero or negative here, the picture moving up, which makes this strip as high as
        // the scroll step.
        const int stripTop = b.YFrontBase - 1 + dy, stripBottom = b.YFrontBase - 1;
        dc->FillRect(RECT{XFrontStart + 1, stripTop, XFrontEnd - 1, stripBottom}, &face);
        if (back)
            dc->FillRect(RECT{b.XBackLeft + 1, stripTop, XFrontStart - 1, stripBottom}, &background);
        else
            dc->FillRect(RECT{XFrontEnd + 1, stripTop, b.XBackRight - 1, stripBottom}, &background);

        const int channel = p == 0 ? (Channel1Shown ? 0 : 1) : 1;
        DrawLine3D(dc, channel == 0 ? ChannelBuf1 : ChannelBuf2, max, min, XFrontStart + 1, b.YFrontTop,
                   XFrontEnd - 1, b.YFrontBase, false, p, channel);

        // The box edges inside the scrolled area would travel with the picture: drawn again.
        CPen frame(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
        CPen* oldPen = dc->SelectObject(&frame);
        const int depth = std::abs(b.XFrontLeft - b.XBackLeft);
        if (back) {
            DrawSegment(dc, XFrontStart + 1 - depth, b.YBackBase, XFrontStart + 1, b.YFrontBase);
            DrawSegment(dc, b.XBackRight, b.YBackTop, b.XFrontRight, b.YFrontTop);
        } else {
            DrawSegment(dc, XFrontEnd - 1 + depth, b.YBackBase, XFrontEnd - 1, b.YFrontBase);
            DrawSegment(dc, b.XBackLeft, b.YBackTop, b.XFrontLeft, b.YFrontTop);
        }
        dc->SelectObject(oldPen);
    }
    // Added after the pane loop, so both panes see the same labelDue and get the same label.
    dLabelRun += std::abs(dy);
    dc->SelectObject(oldBrush);
}

void CDraw3DWave::DrawFileLine3D(CDC* dc, double max, double min)
{
    const int cw = CharWidth;
    const int lines = nLineCount > 0 ? nLineCount : 1;
    const int d = lines > 1 ? lines - 1 : 1;
    const int n = BlockCount;
    const BoxGeometry& upper = Box[0];
    const int ox = static_cast<int>(double(upper.XBackLeft - upper.XFrontLeft) * n / d + 0.5);

    if (dLabelRun > 3.0 * cw)
        dLabelRun = 0;
    const bool labelDue = dLabelRun == 0;
    std::string label;
    if (labelDue) {
        const uint32_t perSecond = DataFormat.nAvgBytesPerSec ? DataFormat.nAvgBytesPerSec : kDefaultBytesPerSecond;
        // Time comes from the block's byte position in the file and not from elapsed time, so a
        // redraw gives each line the same label whatever its speed.
        label = LabelFormat("%.1lf", double(BlockPosition) / perSecond * (SecFlg == 0 ? 1000 : 1));
    }
    const int s = TimeLabelShift();
    const bool back = dXFPar >= 0;
    const bool both = Channel1Shown && Channel2Shown;
    for (int p = 0; p < (both ? 2 : 1); ++p) {
        const BoxGeometry& b = Box[p];
        const int oy = static_cast<int>(double(b.YBackBase - b.YFrontBase) * n / d + 0.5);
        const int channel = p == 0 ? (Channel1Shown ? 0 : 1) : 1;
        DrawLine3D(dc, channel == 0 ? ChannelBuf1 : ChannelBuf2, max, min, XFrontStart + ox, b.YFrontTop + oy,
                   XFrontEnd + ox, b.YFrontBase + oy, true, p, channel);
        if (labelDue) {
            unsigned oldAlign = dc->SetTextAlign(back ? (TA_RIGHT | TA_BOTTOM) : (TA_LEFT | TA_BOTTOM));
            dc->TextOut((back ? XFrontStart : XFrontEnd) + ox + s, b.YFrontBase + oy - 1, label);
            dc->SetTextAlign(oldAlign);
        }
    }
    // Grows by the exact line distance, not the rounded one, so closely packed lines still add up
    // to the next label.
    dLabelRun += std::fabs(double(upper.YBackBase - upper.YFrontBase) / d);
}

// Turns levels and frequencies into linear maps onto the line's rectangle and hands them to the
// drawing method for the source and the Spector setting. Only file lines go through the horizon;
// live lines are drawn on the cleared strip.
void CDraw3DWave::DrawLine3D(CDC* dc, const float* values, double max, double min, int xL, int yTop, int xR,
                             int yBottom, bool file, int pane, int channel)
{
    if (!values || channel < 0 || channel > 1)
        return;
    double u0, u1;
    // With FFTMemFlag set, u is the coordinate given by BinToAxis, otherwise the plain bin index.
    // The drawing methods must place their bins in the same coordinate, or sx and ox would not
    // fit.
    if (FFTMemFlag != 0) {
        u0 = BinToAxis(IndexStart[channel], 0);
        u1 = BinToAxis(IndexEnd[channel], 0);
        if (u0 == u1) {
            u0 -= 1;
            u1 += 1;
        }
    } else {
        if (IndexStart[channel] == IndexEnd[channel]) {
            IndexStart[channel] -= 1;
            IndexEnd[channel] += 1;
        }
        u0 = IndexStart[channel];
        u1 = IndexEnd[channel];
    }
    // Gives x = u * sx + ox. With u from 0 to 200 on pixels 100 to 500, sx is 2 and ox is 100, so
    // u = 50 lands at 200.
    const double sx = (xR - xL) / (u1 - u0);
    const double ox = xL - u0 * sx;
    if (xR <= xL)
        return;
    // A flat range is opened upwards only, so a level equal to min lies on the line's base.
    if (max == min)
        max += 1;
    const int yB = yBottom - 2;
    // Negative, as higher levels have smaller y: max maps to yTop and min to yB.
    const double sy = (yTop - yB) / (max - min);
    const double oy = yB - sy * min;
    if (!file) {
        if (Spector != 0)
            DrawOctaveBars(dc, values, sx, ox, sy, oy, yTop, xR, yB, 2, channel);
        else if (FFTMemFlag != 0)
            DrawSpectrumLine(dc, values, u0, sx, ox, sy, oy, xL, yTop, xR, yB, 1, 2, channel);
        else
            DrawSpectrumLineBins(dc, values, sx, ox, sy, oy, xL, yTop, xR, yB, 2, channel);
    } else if (Spector != 0) {
        DrawBandLineHidden(dc, values, sx, ox, sy, oy, xL, yTop, xR, yB, pane, channel);
    } else {
        DrawBinLineHidden(dc, values, sx, ox, sy, oy, xL, yTop, xR, yB, pane, channel);
    }
}

// Draws the spectrum as one connected outline that starts and ends on the base, so the horizon is
// updated across the line's whole width and not just between its bins.
void CDraw3DWave::DrawBinLineHidden(CDC* dc, const float* values, double sx, double ox, double sy, double oy,
                                    int xL, int yTop, int xR, int yB, int pane, int channel)
{
    int from, to;
    if (!ReadableBins(channel, from, to))
        return;
    CPen normal(PS_SOLID, 1, DeviceColor(dc, SpecColor0, 0xFF0000));
    CPen coloured(PS_SOLID, 1, DeviceColor(dc, SpecColor1, 0x0000FF));
    CPen* oldPen = dc->SelectObject(&normal);
    bool inRange = false;
    const std::vector<double>& axis = BinAxisTable();
    const bool logAxis = FFTMemFlag != 0;
    auto uOf = [&](int i) { return logAxis ? (i < int(axis.size()) ? axis[i] : BinToAxis(i, 0)) : double(i); };
    auto xOf = [&](double u) { return Round(u * sx + ox); };
    // Levels outside the range are held at the rectangle's edges; yTop must not lie below yB for
    // the clamp to be valid.
    auto yOf = [&](double v) { return std::clamp(Round(v * sy + oy), yTop, yB); };

    POINT last{xOf(uOf(from)), yOf(values[from])};
    DrawHiddenSegment(dc, xL, yB, last.x, last.y, pane);
    float highest = values[from];
    for (int i = from + 1; i <= to; ++i) {
        SwitchColourRange(dc, i, inRange, normal, coloured);
        const int x = xOf(uOf(i));
        if (x == last.x) {
            highest = std::max(highest, values[i]);
            continue;
        }
        const POINT next{x, yOf(highest)};
        DrawHiddenSegment(dc, last.x, last.y, next.x, next.y, pane);
        last = next;
        highest = values[i];
    }
    DrawHiddenSegment(dc, last.x, last.y, xR, yB, pane);
    // Puts back the caller's pen before normal and coloured are destroyed, whichever of the two is
    // selected at the end.
    dc->SelectObject(oldPen);
}

// Draws each band as a flat-topped bar standing on the base, its height set by the highest level
// among the band's bins. The pieces join into one outline from left to right, each passed through
// the horizon.
void CDraw3DWave::DrawBandLineHidden(CDC* dc, const float* values, double sx, double ox, double sy, double oy,
                                     int xL, int yTop, int xR, int yB, int pane, int channel)
{
    int from, to;
    if (FFTMemFlag == 0 || !ReadableBins(channel, from, to))
        return;
    CPen normal(PS_SOLID, 1, DeviceColor(dc, SpecColor0, 0xFF0000));
    CPen coloured(PS_SOLID, 1, DeviceColor(dc, SpecColor1, 0x0000FF));
    CPen* oldPen = dc->SelectObject(&normal);
    bool inRange = false;
    const std::vector<double>& axis = BinAxisTable();
    auto uOf = [&](int i) { return i < int(axis.size()) ? axis[i] : BinToAxis(i, 0); };
    // A band's upper edge can lie beyond the last shown frequency, so x is held at the line's
    // right end.
    auto xOf = [&](double u) { return std::min(Round(u * sx + ox), xR); };
    auto yOf = [&](double v) { return std::clamp(Round(v * sy + oy), yTop, yB); };

    int baseFrom = xL;   // where the next band's base segment starts
    int lastEnd = xL;
    // A band from 40 to 50 rises at 41, runs level to 48 and is back on the base at 49, where the
    // base segment of the next band begins. This leaves a visible gap between neighbouring bars.
    auto band = [&](int xs, int xe, double level) {
        const int y = yOf(level);
        DrawHiddenSegment(dc, baseFrom, yB, xs + 1, yB, pane);
        DrawHiddenSegment(dc, xs + 1, yB, xs + 1, y, pane);
        DrawHiddenSegment(dc, xs + 1, y, xe - 2, y, pane);
        DrawHiddenSegment(dc, xe - 2, y, xe - 1, yB, pane);
        baseFrom = xe - 1;
        lastEnd = xe;
    };

    OctaveBandWalk walk(BandTable(Spector));
    double level = values[from];
    int xs = xOf(uOf(from));
    if (walk.Reach(uOf(from))) {
        for (int i = from + 1; i <= to; ++i) {
            SwitchColourRange(dc, i, inRange, normal, coloured);
            const double u = uOf(i);
            if (walk.Holds(u)) {
                level = std::max(level, double(values[i]));
                continue;
            }
            // Bands narrower than a bin hold no bin of their own: they repeat the closed band's level.
            do {
                const int xe = xOf(walk.UpperNote());
                band(xs, xe, level);
                xs = xe;
            } while (walk.Next() && !walk.Holds(u));
            if (walk.Done())
                break;
            level = values[i];
        }
    }
    if (walk.Done())
        DrawHiddenSegment(dc, baseFrom, yB, xR, yB, pane);   // past the last band: along the base
    else if (lastEnd != xR)
        band(xs, xR, level);
    dc->SelectObject(oldPen);
}

// The horizon holds, for each pixel column, the smallest y drawn so far in this pane. Only parts
// at or above it are drawn, and they then raise it, so segments must come from the front lines to
// the back ones.
void CDraw3DWave::DrawHiddenSegment(CDC* dc, int x1, int y1, int x2, int y2, int pane)
{
    if (pane < 0 || pane > 1 || !pHorizon[pane])
        return;
    int* h = pHorizon[pane];
    const int size = HorizonSize[pane];
    auto inside = [&](int x) { return x >= 0 && x < size; };
    if (x1 == x2) {
        if (!inside(x1))
            return;
        const int top = h[x1];
        // A vertical segment is cut at the horizon. With the horizon at 100, a segment from 120 to
        // 80 is drawn from 100 to 80 and leaves 80; one from 120 to 105 is hidden.
        if (y1 <= top && y2 <= top) {
            DrawSegment(dc, x1, y1, x2, y2);
            h[x1] = std::min(y1, y2);
        } else if (y1 < top) {
            DrawSegment(dc, x1, top, x1, y1);
            h[x1] = y1;
        } else if (y2 <= top) {
            DrawSegment(dc, x1, top, x1, y2);
            h[x1] = y2;
        }
        return;
    }
    // Vertical segments have returned above, so the divisor is not zero.
    const double slope = double(y2 - y1) / (x2 - x1);
    const double intercept = y1 - slope * x1;
    const int step = x2 > x1 ? 1 : -1;
    // Only the columns the horizon covers are walked.
    const int start = step > 0 ? std::max(x1, -1) : std::min(x1, size);
    const int end = step > 0 ? std::min(x2, size) : std::max(x2, -1);
    if ((end - start) * step <= 0)
        return;
    int px = start;
    int py = start == x1 ? y1 : Round(start * slope + intercept);
    for (int x = start + step;; x += step) {
        // The true end point is used at x2, as y1 is at x1, so that rounding opens no gap between
        // consecutive segments.
        const int y = x == x2 ? y2 : Round(x * slope + intercept);
        if (inside(x) && inside(px)) {
            if (y <= h[x] && py <= h[px]) {
                DrawSegment(dc, px, py, x, y);
                h[x] = y;
                h[px] = py;
            } else if (h[x] <= y && py <= h[px]) {
                // The step sinks behind the horizon, so it is drawn only down to it and the
                // horizon stays. From y 90 to 110 with the horizon at 100 in both columns, the
                // piece runs from 90 to 100.
                DrawSegment(dc, px, py, x, h[x]);
            } else if (y <= h[x] && h[px] <= py) {
                // The opposite case: the step comes out from behind, so it starts at the horizon
                // of the previous column and only the new column is raised. If both ends are
                // hidden, no branch applies.
                DrawSegment(dc, x, y, px, h[px]);
                h[x] = y;
            }
        }
        px = x;
        py = y;
        if (x == end)
            break;
    }
}
