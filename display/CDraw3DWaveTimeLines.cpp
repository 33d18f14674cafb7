// Display mode 3 with time across: every block is an oblique line from the back (low frequencies)
// to the front (high ones), the lines stepping to the right along the time axis; past the last
// position the picture starts again at the left. Lines are drawn left to right against the
// floating horizon, so that earlier lines hide what lies below them.
#include <algorithm>
#include <cmath>

#include "display/CDraw3DWave.h"
#include "display/OctaveBandWalk.h"
#include "display/LabelFormat.h"
#include "platform/gdi/CDC.h"

namespace {

constexpr int kMaxBandSteps = 4 * CDraw3DWave::kBandStore;

int Round(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v + 0.5, -1e9, 1e9));
}


} // namespace

void CDraw3DWave::Draw3DTime(CDC* dc)
{
    const int n = GetLineCount();
    double max, min;
    FollowLevelRange(max, min, n, nRangeFollow3D, bRelayout3D);
    if (bRelayout3D) {
        StartHistoryRange(max, min);
        nRangeFollow3D = 1;
        bPrevLine[0] = bPrevLine[1] = 0;
        BlockCount = -1;
        if (!Layout3D(dc))
            return;
        bRelayout3D = 0;
        UpdateMarkerScale3D();
    } else if (BlockCount > n) {
        // The picture is full: it starts again at the left with the range of the one before.
        nRangeFollow3D = 0;
        RenewHistoryRange(max, min);
        bPrevLine[0] = bPrevLine[1] = 0;
        BlockCount = 0;
        if (!Layout3D(dc)) {
            bRelayout3D = 1;
            return;
        }
    }
    const BoxGeometry& b = Box[0];
    if (!(b.XBackLeft <= b.XFrontLeft && b.XFrontLeft <= b.XFrontRight && b.YFrontTop <= b.YFrontBase &&
          b.YBackTop <= b.YBackBase) ||
        BlockCount < 0)
        return;
    CPen pen(PS_SOLID, 1, DeviceColor(dc, SpecColor0, 0xFF0000));
    CPen* oldPen = dc->SelectObject(&pen);
    DrawTimeLine3D(dc, max, min);
    if (BlockCount == n - 1 && AutoFlag) {
        DrawLevelAxis(dc, b.XBackLeft, b.XBackRight, b.YBackTop, b.YBackBase, Box[1].YBackTop, Box[1].YBackBase, 0);
        CursorDrawn = 0;
    }
    dc->SelectObject(oldPen);
}

void CDraw3DWave::GetTimeLinePlacement(int n, int pane, int& xs, int& xe)
{
    const BoxGeometry& b = Box[pane == 1 ? 1 : 0];
    const int lines = nLineCount > 0 ? nLineCount : 1;
    xs = static_cast<int>(double(b.XBackRight - b.XBackLeft) * n / lines + b.XBackLeft + 0.5);
    xe = xs + (b.XFrontLeft - b.XBackLeft);
}

void CDraw3DWave::DrawTimeLine3D(CDC* dc, double max, double min)
{
    const int cw = CharWidth;
    const std::string label = LabelFormat("%.1lf", GetElapsedSeconds() * (SecFlg == 0 ? 1000 : 1));
    const bool both = Channel1Shown && Channel2Shown;
    int xs = 0, xe = 0;
    for (int p = 0; p < (both ? 2 : 1); ++p) {
        const int channel = p == 0 ? (Channel1Shown ? 0 : 1) : 1;
        GetTimeLinePlacement(BlockCount, p, xs, xe);
        DrawTimeCurve3D(dc, channel == 0 ? ChannelBuf1 : ChannelBuf2, max, min, p, channel, xs, xe);
    }
    if (!(nLabelGuardX < xe))
        return;
    nLabelGuardX = xe + (CharCount(label) + 3) * cw;
    CPen frame(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CPen* oldPen = dc->SelectObject(&frame);
    unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    for (int p = both ? 1 : 0; p >= 0; --p) {
        const int y = Box[p].YFrontBase;
        DrawSegment(dc, xe, y, xe, y + 4);
        dc->TextOut(xe, y + 4, label);
    }
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldPen);
}

void CDraw3DWave::DrawTimeCurve3D(CDC* dc, const float* values, double max, double min, int pane, int channel, int xs,
                                  int xe)
{
    if (Spector != 0)
        DrawBandRidges3D(dc, values, max, min, pane, channel, xs, xe);
    else
        DrawBinCurveOblique(dc, values, max, min, pane, channel, xs, xe);
}

namespace {

// The oblique placement of a frequency coordinate on one line of the time-across picture.
struct ObliqueLine {
    double u0, u1;
    int xs, xe;
    int backBase, frontBase, backTop;
    double a;   // y per level unit (negative: levels rise)
    double min, max;
    double Fraction(double u) const { return (std::clamp(u, u0, u1) - u0) / (u1 - u0); }
    int X(double u) const { return Round(xs + Fraction(u) * (xe - xs)); }
    double BaseY(double u) const { return backBase + Fraction(u) * (frontBase - backBase); }
    double Height(double v) const { return (std::clamp(v, min, max) - min) * a; }
};

} // namespace

void CDraw3DWave::DrawBinCurveOblique(CDC* dc, const float* values, double max, double min, int pane, int channel,
                                      int xs, int xe)
{
    int from, to;
    if (!values || !ReadableBins(channel, from, to))
        return;
    const BoxGeometry& b = Box[pane == 1 ? 1 : 0];
    const bool logAxis = FFTMemFlag != 0;
    double u0 = logAxis ? BinToAxis(IndexStart[channel], 0) : IndexStart[channel];
    double u1 = logAxis ? BinToAxis(IndexEnd[channel], 0) : IndexEnd[channel];
    if (u0 == u1) {
        u0 -= 1;
        u1 += 1;
    }
    if (max == min) {
        max += 1;
        min -= 1;
    }
    const ObliqueLine line{u0, u1, xs, xe, b.YBackBase, b.YFrontBase, b.YBackTop,
                           double(b.YBackTop - b.YBackBase) / (max - min), min, max};
    const std::vector<double>& axis = BinAxisTable();
    auto uOf = [&](int i) { return logAxis ? (i < int(axis.size()) ? axis[i] : BinToAxis(i, 0)) : double(i); };

    CPen normal(PS_SOLID, 1, DeviceColor(dc, SpecColor0, 0xFF0000));
    CPen coloured(PS_SOLID, 1, DeviceColor(dc, SpecColor1, 0x0000FF));
    CPen* oldPen = dc->SelectObject(&normal);
    bool inRange = false;
    if (xs == xe) {
        // A projection without depth: the line stands as one bar at the highest level.
        float highest = values[from];
        for (int i = from; i <= to; ++i) {
            SwitchColourRange(dc, i, inRange, normal, coloured);
            highest = std::max(highest, values[i]);
        }
        const int y = Round(line.Height(highest) + line.BaseY(uOf(to)));
        DrawSegment(dc, xs, std::min(b.YBackBase, y), xe, b.YFrontBase);
        dc->SelectObject(oldPen);
        return;
    }
    POINT last{xs, b.YBackBase};
    bool grouping = false;
    float highest = 0;
    for (int i = from; i <= to; ++i) {
        SwitchColourRange(dc, i, inRange, normal, coloured);
        const double u = uOf(i);
        highest = grouping ? std::max(highest, values[i]) : values[i];
        grouping = true;
        const int x = line.X(u);
        if (x == last.x)
            continue;
        const POINT next{x, Round(line.Height(highest) + line.BaseY(u))};
        DrawHiddenSegment(dc, last.x, last.y, next.x, next.y, pane);
        last = next;
        grouping = false;
    }
    dc->SelectObject(oldPen);
}

void CDraw3DWave::DrawBandRidges3D(CDC* dc, const float* values, double max, double min, int pane, int channel,
                                   int xs, int xe)
{
    int from, to;
    if (!values || FFTMemFlag == 0 || !ReadableBins(channel, from, to) || pane < 0 || pane > 1)
        return;
    const BoxGeometry& b = Box[pane];
    double u0 = BinToAxis(IndexStart[channel], 0), u1 = BinToAxis(IndexEnd[channel], 0);
    if (u0 == u1) {
        u0 -= 1;
        u1 += 1;
    }
    if (max == min) {
        max += 1;
        min -= 1;
    }
    const ObliqueLine line{u0, u1, xs, xe, b.YBackBase, b.YFrontBase, b.YBackTop,
                           double(b.YBackTop - b.YBackBase) / (max - min), min, max};
    const std::vector<double>& axis = BinAxisTable();
    auto uOf = [&](int i) { return i < int(axis.size()) ? axis[i] : BinToAxis(i, 0); };

    CPen normal(PS_SOLID, 1, DeviceColor(dc, SpecColor0, 0xFF0000));
    CPen coloured(PS_SOLID, 1, DeviceColor(dc, SpecColor1, 0x0000FF));
    CPen* oldPen = dc->SelectObject(&normal);
    bool inRange = false;

    // Bands are counted from the high-frequency end; each stands as a point joined to the same
    // band of the previous line, or, on the first line, to its own base.
    int index = 0;
    auto closeBand = [&](double upper, double lower, double level, bool last) {
        const int x = (line.X(upper) + std::max(line.X(lower), xs)) / 2;
        double lowerBase = line.BaseY(lower);
        if (last)
            lowerBase = std::max(lowerBase, double(b.YBackBase));
        const double base = (line.BaseY(upper) + lowerBase) / 2;
        const int y = Round(base + line.Height(level));
        const bool stored = index < kBandStore;
        if (bPrevLine[pane] && stored)
            DrawHiddenSegment(dc, PrevBandX[pane][index], PrevBandY[pane][index], x, y, pane);
        else
            DrawHiddenSegment(dc, x, Round(base), x, y, pane);
        if (stored) {
            PrevBandX[pane][index] = x + 1;
            PrevBandY[pane][index] = y;
        }
        ++index;
    };

    // The table's last band ends at its own upper edge: bins above it belong to no band.
    const OctaveBandWalk walk(BandTable(Spector));
    while (walk.Valid() && to >= from && uOf(to) > walk.TopNote())
        --to;
    if (!walk.Valid() || to < from) {
        dc->SelectObject(oldPen);
        return;
    }
    double upper = uOf(to);
    double lower = NextBandEdge(upper, Spector, -1);
    double level = values[to];
    for (int i = to - 1; i >= from; --i) {
        SwitchColourRange(dc, i, inRange, normal, coloured);
        const double u = uOf(i);
        if (!(u < lower)) {
            level = std::max(level, double(values[i]));
            continue;
        }
        closeBand(upper, lower, level, false);
        // Bands that hold no bin of their own take the level of the band just closed.
        double next = NextBandEdge(lower, Spector, -1);
        for (int k = 0; k < kMaxBandSteps && next > u; ++k) {
            closeBand(lower, next, level, false);
            lower = next;
            next = NextBandEdge(lower, Spector, -1);
        }
        upper = lower;
        lower = NextBandEdge(u, Spector, -1);
        level = values[i];
    }
    closeBand(upper, lower, level, true);
    bPrevLine[pane] = 1;
    dc->SelectObject(oldPen);
}
