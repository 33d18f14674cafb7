// Display mode 0: the samples of the analysis window as traces, their sum or difference, or the
// Lissajous figure of the two channels.
#include <algorithm>
#include <cmath>

#include "display/CDrawWave.h"
#include "platform/gdi/CDC.h"

namespace {

// The sample indices a trace may read: the shown range cut to the block and to the buffer.
bool ReadableRange(int start, int end, int dataCount, int& from, int& to)
{
    from = std::max(start, 0);
    to = std::min({end, dataCount - 1, CDrawWave::kBufferFrames - 1});
    return from <= to;
}

} // namespace

void CDrawWave::DrawWaveGraph(CDC* dc)
{
    if (WaveLinear == 1) {
        ShownMax = 10;
        ShownMin = -100;
    }
    if (!DrawFrame(dc) || !Analysed)
        return;

    if (IndexEnd[0] == IndexStart[0]) {
        IndexStart[0] -= 1;
        IndexEnd[0] += 1;
    }
    if (PaneRight[0] == PaneLeft[0]) {
        PaneLeft[0] -= 1;
        PaneRight[0] += 1;
    }
    XScale[0] = XScale[1] = double(PaneRight[0] - PaneLeft[0]) / (IndexEnd[0] - IndexStart[0]);
    XOffset[0] = XOffset[1] = PaneLeft[0] - IndexStart[0] * XScale[0];

    double max, min;
    GetShownRange(max, min);
    if (max == min) {
        max += 1;
        min -= 1;
    }
    const bool both = Channel1Shown && Channel2Shown;
    if (!(both && n2ChMethod == 4)) {
        YScale[0] = YScale[1] = (PaneTop[0] - PaneBottom[0]) / (max - min);
        YOffset[0] = YOffset[1] = PaneBottom[0] - YScale[0] * min;
        const float* first = (Channel1Shown || !Channel2Shown) ? ChannelBuf1 : ChannelBuf2;
        DrawWaveTrace(dc, first, XScale[0], XOffset[0], YScale[0], YOffset[0], PaneTop[0], PaneBottom[0], 0, 0);
    }
    if (both) {
        switch (n2ChMethod) {
        case 0:
            YScale[1] = (PaneTop[1] - PaneBottom[1]) / (max - min);
            YOffset[1] = PaneBottom[1] - YScale[1] * min;
            DrawWaveTrace(dc, ChannelBuf2, XScale[1], XOffset[1], YScale[1], YOffset[1], PaneTop[1], PaneBottom[1], 0, 1);
            break;
        case 1:
            DrawWaveTrace(dc, ChannelBuf2, XScale[0], XOffset[0], YScale[0], YOffset[0], PaneTop[0], PaneBottom[0], 1, 1);
            break;
        case 4: {
            double xs = (PaneRight[0] - PaneLeft[0]) / (max - min);
            double ys = (PaneTop[0] - PaneBottom[0]) / (max - min);
            DrawLissajous(dc, xs, PaneLeft[0] - min * xs, ys, PaneBottom[0] - min * ys);
            break;
        }
        default:
            break;   // sum and difference: the single trace already shows them
        }
    }
    CursorDrawn = 0;
    if (Channel1Shown)
        DrawMarkers(dc, 0, PaneTop[0], PaneBottom[0]);
    if (Channel2Shown)
        DrawMarkers(dc, 1, PaneTop[1], PaneBottom[1]);
}

// One pixel column at a time: a column's samples become one stroke from their highest to their
// lowest value, joined to the first sample of the next column, so a window of 2^21 samples costs
// at most three line operations per column.
void CDrawWave::DrawWaveTrace(CDC* dc, const float* buffer, double xScale, double xOffset, double yScale,
                              double yOffset, int top, int bottom, int colorIndex, int channel)
{
    int from, to;
    if (!buffer || channel < 0 || channel > 1 || !ReadableRange(IndexStart[channel], IndexEnd[channel], DataCount, from, to))
        return;
    COLORREF color = colorIndex == 0 ? DeviceColor(dc, SpecColor0, 0xFF0000) : DeviceColor(dc, SpecColor1, 0x0000FF);
    CPen pen(PS_SOLID, 1, color);
    CPen* oldPen = dc->SelectObject(&pen);
    const bool db = WaveLinear == 1;
    auto value = [&](int i) -> double {
        double v = buffer[i];
        if (!db)
            return v;
        return 20.0 * std::log10((v == 0 ? 1.0 : std::fabs(v)) / 100.0);
    };
    auto yOf = [&](double v) { return std::clamp(ToPixel(v * yScale + yOffset), top, bottom); };
    auto xOf = [&](int i) { return ToPixel(i * xScale + xOffset); };

    const int* column = MapColumns(WaveColumnCache[channel], from, to, xScale, xOffset, 0, xOf);

    int xc = column[from];
    double hi = value(from), lo = hi;
    int i = from;
    while (i <= to) {
        if (column[i] != xc) {
            const double v = value(i);
            dc->MoveTo(xc, yOf(hi));
            if (hi != lo)
                dc->LineTo(xc, yOf(lo));
            dc->LineTo(column[i], yOf(v));
            xc = column[i];
            hi = lo = v;
        }
        // The samples of this column.
        int end = i + 1;
        while (end <= to && column[end] == xc)
            ++end;
        for (; i < end; ++i) {
            const double v = value(i);
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
    }
    dc->SelectObject(oldPen);
}

void CDrawWave::DrawLissajous(CDC* dc, double xScale, double xOffset, double yScale, double yOffset)
{
    int from, to;
    if (!ReadableRange(IndexStart[0], IndexEnd[0], DataCount, from, to))
        return;
    CPen pen(PS_SOLID, 1, DeviceColor(dc, SpecColor0, 0xFF0000));
    CPen* oldPen = dc->SelectObject(&pen);
    auto point = [&](int i) {
        int x = std::clamp(ToPixel(ChannelBuf1[i] * xScale + xOffset), PaneLeft[0], PaneRight[0]);
        int y = std::clamp(ToPixel(ChannelBuf2[i] * yScale + yOffset), PaneTop[0], PaneBottom[0]);
        return POINT{x, y};
    };
    POINT last = point(from);
    dc->MoveTo(last.x, last.y);
    for (int i = from + 1; i <= to; ++i) {
        POINT p = point(i);
        if (p.x == last.x && p.y == last.y)
            continue;   // a line to the current point draws nothing
        dc->LineTo(p.x, p.y);
        last = p;
    }
    dc->SelectObject(oldPen);
}
