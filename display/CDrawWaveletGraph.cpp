// Display mode 2: per shown channel a stack of rows, the block's samples on top and one row of
// detail coefficients per wavelet level below, with the value range on the left, the frequency
// band of each level on the right and one time axis through all rows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "display/CDrawWavelet.h"
#include "display/BinLoops.h"
#include "display/LabelFormat.h"
#include "platform/gdi/CDC.h"
#include "platform/strings/StringTable.h"

namespace {

// Band texts of the levels: lower edge over upper edge, for the rates 11025, 22050 and 44100 Hz
// and for 48000, 96000 Hz and all others.
constexpr unsigned kLowerEdge441 = 41476;
constexpr unsigned kUpperEdge441 = 41496;
constexpr unsigned kLowerEdge48 = 41515;
constexpr unsigned kUpperEdge48 = 41530;
constexpr int kMaxLevelTexts = 15;   // entries in each of the 48 kHz tables


bool Overlap(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

void Line(CDC* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

// The two string ids of level's band at rate; false when the tables have no text for it.
bool LevelTextIds(uint32_t rate, int level, unsigned& lower, unsigned& upper)
{
    int i;
    unsigned lo = kLowerEdge48, up = kUpperEdge48;
    switch (rate) {
    case 11025: i = level + 1; lo = kLowerEdge441; up = kUpperEdge441; break;
    case 22050: i = level; lo = kLowerEdge441; up = kUpperEdge441; break;
    case 44100: i = level - 1; lo = kLowerEdge441; up = kUpperEdge441; break;
    case 48000: i = level + 1; break;
    case 96000: i = level; break;
    default: i = level - 1; break;
    }
    const int texts = lo == kLowerEdge441 ? 13 : kMaxLevelTexts;
    if (i < 0 || i >= texts)
        return false;
    lower = lo + i;
    upper = up + i;
    return true;
}

} // namespace

void CDrawWavelet::ShownLevels(int& first, int& last) const
{
    first = std::clamp(StartLevel, 1, kMaxStoredLevel);
    last = std::clamp(EndLevel, 1, kMaxStoredLevel);
    int limit = kMaxStoredLevel;
    switch (DataFormat.nSamplesPerSec) {
    case 11025: limit = 11; break;
    case 22050: limit = 12; break;
    case 44100:
    case 48000: limit = 13; break;
    case 96000: limit = 14; break;
    default: break;
    }
    // A level holds DataCount / 2^level coefficients: at least one.
    int depth = 0;
    while (depth < 31 && (int64_t(1) << (depth + 1)) <= DataCount)
        ++depth;
    limit = std::min(limit, depth);
    first = std::min(first, limit);
    last = std::min(last, limit);
    if (limit < 1) {
        first = 1;
        last = 0;
    }
}

int CDrawWavelet::LastShownIndex(int count, double& span) const
{
    span = 0;
    if (MaxRange == 0 || count < 1)
        return -1;
    double s = (count + 1.0) * WaveRange / MaxRange;
    if (!(s > 0) || !std::isfinite(s))
        return -1;
    if (std::floor(s) > count - 1)
        s = count - 1;
    span = s;
    return static_cast<int>(std::floor(s));
}

void CDrawWavelet::DrawWaveletGraph(CDC* dc)
{
    const int w = CharWidth, h = CharHeight;
    const GraphRectangle& g = GraphRect;
    const int top = g.top + h, bottom = g.bottom - 2 * h;
    const bool both = Channel1Shown && Channel2Shown;
    const int m = ((g.left + 8 * w) + (g.right - 10 * w)) / 2;
    const int lefts[2] = {g.left + 8 * w, m + 5};
    const int rights[2] = {both ? m - 5 : g.right - 10 * w, g.right - 10 * w};
    if (!dc->IsPrinting())
        FillWaveletBackground(dc, lefts, rights, both ? 2 : 1, top, bottom);
    unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
    if (both) {
        dc->TextOut(lefts[0], top, "Channel-1 (Left)");
        dc->TextOut(lefts[1], top, "Channel-2 (Right)");
        dc->SetTextAlign(oldAlign);
        DrawWaveletChannel(dc, 0, lefts[0], top, rights[0], bottom, ChannelBuf1, HoldBuf1, true, false);
        DrawWaveletChannel(dc, 1, lefts[1], top, rights[1], bottom, ChannelBuf2, HoldBuf2, false, true);
    } else {
        const int c = Channel1Shown ? 0 : 1;
        dc->TextOut(lefts[0], top, c == 0 ? "Channel-1" : "Channel-2");
        dc->SetTextAlign(oldAlign);
        DrawWaveletChannel(dc, c, lefts[0], top, rights[0], bottom, c == 0 ? ChannelBuf1 : ChannelBuf2,
                           c == 0 ? HoldBuf1 : HoldBuf2, true, true);
    }
    CursorDrawn = 0;
}

int CDrawWavelet::LayRows(int y0, int y1)
{
    int first, last;
    ShownLevels(first, last);
    const int rows = last - first + 2;
    if (rows < 1 || y1 < y0)
        return 0;
    RowTop[0] = y0;
    for (int j = 1; j < rows; ++j) {
        const int b = y0 + static_cast<int>(static_cast<int64_t>(j) * (y1 - y0) / rows);
        RowBottom[j - 1] = b - 2;
        RowTop[j] = b + 2;
    }
    RowBottom[rows - 1] = y1;
    return rows;
}

void CDrawWavelet::FillWaveletBackground(CDC* dc, const int* lefts, const int* rights, int panes, int top,
                                         int bottom)
{
    const GraphRectangle& g = GraphRect;
    CBrush background(AppColor);
    auto fill = [&](int l, int t, int r, int b) {
        if (l < r && t < b)
            dc->FillRect(RECT{l, t, r, b}, &background);
    };
    // Every row is a framed and filled rectangle that replaces the pixels under it, so on a
    // picture of pixels only the rest of the graph is cleared: the rows' gaps and margins. Rows
    // that would not cover their box (squeezed, a pane of one column, an inverting pen) get the
    // whole graph cleared first, as does a recorded picture, whose fills are kept as shapes.
    const int rows = LayRows(top, bottom);
    bool covered = (dc->GetKind() == CDC::Kind::Memory || dc->GetKind() == CDC::Kind::Window) &&
                   dc->GetROP2() != R2_NOT && rows >= 1;
    // A row covers its box without the right and bottom edges given.
    for (int p = 0; p < panes; ++p)
        covered = covered && rights[p] > lefts[p] + 1 && (p == 0 || lefts[p] >= rights[p - 1]);
    for (int k = 0; k < rows; ++k)
        covered = covered && RowTop[k] + 1 < RowBottom[k] && (k == 0 || RowTop[k] >= RowBottom[k - 1]);
    if (!covered) {
        fill(g.left, g.top, g.right, g.bottom);
        return;
    }
    // Above and below the rows, then the margins beside them from the first row to the last, then
    // the gaps between the rows of each pane: few and large fills.
    auto row = [&](int v) { return std::clamp(v, g.top, g.bottom); };
    auto column = [&](int v) { return std::clamp(v, g.left, g.right); };
    const int rowsTop = row(RowTop[0]), rowsBottom = row(RowBottom[rows - 1]);
    fill(g.left, g.top, g.right, rowsTop);
    fill(g.left, rowsBottom, g.right, g.bottom);
    int x = g.left;
    for (int p = 0; p < panes; ++p) {
        fill(x, rowsTop, column(lefts[p]), rowsBottom);
        x = column(rights[p]);
    }
    fill(x, rowsTop, g.right, rowsBottom);
    for (int p = 0; p < panes; ++p)
        for (int k = 1; k < rows; ++k)
            fill(column(lefts[p]), row(RowBottom[k - 1]), column(rights[p]), row(RowTop[k]));
}

void CDrawWavelet::DrawWaveletChannel(CDC* dc, int channel, int x0, int y0, int x1, int y1, const float* samples,
                                      const float* coefficients, bool leftLabels, bool rightLabels)
{
    if (x1 < x0 || y1 < y0 || channel < 0 || channel > 1)
        return;
    const int w = CharWidth, h = CharHeight;
    BandLeft = x0;
    BandRight = x1;
    PaneLeft[channel] = x0;
    PaneRight[channel] = x1;

    int first, last;
    ShownLevels(first, last);
    const int rows = LayRows(y0, y1);
    if (rows < 1)
        return;
    PaneTop[channel] = RowTop[0];
    PaneBottom[channel] = RowBottom[0];

    for (int k = 0; k < rows; ++k)
        DrawRowFrame(dc, x0, RowTop[k], x1, RowBottom[k]);
    DrawWaveletTimeAxis(dc, x0, x1, rows);
    if (leftLabels)
        DrawLevelScale(dc, x0, x1);
    if (!Analysed)
        return;

    DrawBandCurve(dc, channel, x0, RowTop[0], x1, RowBottom[0], samples, DataCount, ShownMax, ShownMin, false);
    DrawMarkers(dc, channel, RowTop[0], RowBottom[0]);

    unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    if (rightLabels) {
        dc->TextOut(x1 + w, RowTop[0], "Original");
        dc->TextOut(x1 + 3 * w, RowTop[0] + h, "Wave");
    }
    for (int level = first; level <= last; ++level) {
        const int k = level - first + 1;
        const int count = DataCount >> level;
        DrawBandCurve(dc, channel, x0, RowTop[k], x1, RowBottom[k], coefficients + count, count,
                      LevelMax[level - 1], LevelMin[level - 1], true);
        unsigned lower, upper;
        if (rightLabels && LevelTextIds(DataFormat.nSamplesPerSec, level, lower, upper)) {
            dc->TextOut(x1 + w, RowTop[k], platform::LoadString(lower));
            dc->TextOut(x1 + 2 * w, RowTop[k] + h, platform::LoadString(upper));
        }
    }
    dc->SetTextAlign(oldAlign);
}

void CDrawWavelet::DrawRowFrame(CDC* dc, int left, int top, int right, int bottom)
{
    CPen pen(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CBrush brush(DeviceColor(dc, BaseColor, 0xFFFFFF));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // The outline leaves out the row's right and bottom, as every rectangle the graph draws.
    dc->Rectangle(left, top, right, bottom);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CDrawWavelet::DrawBandCurve(CDC* dc, int channel, int x0, int top, int x1, int bottom, const float* values,
                                 int count, double max, double min, bool isLevel)
{
    if (!values || channel < 0 || channel > 1)
        return;
    CPen pen(PS_SOLID, 1, isLevel ? DeviceColor(dc, SpecColor0, 0xFF0000) : DeviceColor(dc, SpecColor1, 0x0000FF));
    CPen* oldPen = dc->SelectObject(&pen);
    if (max == min) {
        max += 1;
        min -= 1;
    }
    // The pixel ToPixel(exact()) gives, from quick, the same coordinate with a multiplication for
    // exact's division: on coordinates under a million the two differ by far less than a millionth of
    // a pixel, so only a quick value that near the edge of its pixel needs the exact one.
    auto pixelOf = [](double base, double quick, auto&& exact) {
        const double u = quick + 0.5;
        if (std::fabs(base) < 1e6 && u > 1 && u < 1e6) {
            const int whole = static_cast<int>(u);
            if (u - whole > 1e-6 && u - whole < 1 - 1e-6)
                return whole;
        }
        return ToPixel(exact());
    };
    const double perValue = (bottom - top) / (max - min);
    auto yOf = [&](double v) {
        const double d = v - min;
        const int y = pixelOf(bottom, bottom - d * perValue, [&] { return bottom - d * (bottom - top) / (max - min); });
        return std::clamp(y, top, bottom);
    };
    if (!isLevel) {
        YScale[channel] = (top - bottom) / (max - min);
        YOffset[channel] = bottom - YScale[channel] * min;
    }
    double s;
    const int last = LastShownIndex(count, s);
    if (last < 0) {
        dc->SelectObject(oldPen);
        return;
    }
    if (!isLevel && s > 1) {
        XScale[channel] = (x1 - x0) / s;
        XOffset[channel] = x0;
    }
    const double perIndex = (x1 - x0) / s;
    auto xOf = [&](int j) {
        return pixelOf(x0, x0 + j * perIndex, [&] { return x0 + j * double(x1 - x0) / s; });
    };
    // The runs of indexes first .. lastIndex that share a pixel column, in order: column xs[k] holds
    // the indexes [runs[k], runs[k + 1]); the same runs a walk over every index finds, as the mapping
    // never decreases along the indexes. Where columns hold several indexes, each column's first
    // index is found on its own from the mapping's inverse and checked against the mapping itself,
    // so no column waits for the one before it; a row of about an index a column is walked.
    std::vector<int> xs, runs;
    auto findColumns = [&](int first, int lastIndex) {
        const double w = x1 - x0;
        const int xFirst = xOf(first), xLast = xOf(lastIndex);
        if (!(w > 0) || int64_t(xLast) - xFirst >= int64_t(lastIndex) - first) {
            int x = xFirst;
            for (int a = first; a <= lastIndex;) {
                int b = a + 1, next = x;
                while (b <= lastIndex && (next = xOf(b)) == x)
                    ++b;
                xs.push_back(x);
                runs.push_back(a);
                a = b;
                x = next;
            }
            runs.push_back(lastIndex + 1);
            return;
        }
        const int columns = xLast - xFirst + 1;
        const double perPixel = s / w;
        // The columns' quick coordinates lie within pixelOf's range.
        const bool quick = std::fabs(x0) < 1e6 && xFirst >= 0 && xLast < 1e6 - 1;
        xs.reserve(static_cast<size_t>(columns));
        runs.reserve(static_cast<size_t>(columns) + 1);
        xs.push_back(xFirst);
        runs.push_back(first);
        for (int k = 1; k < columns; ++k) {
            const int x = xFirst + k;
            // The first index of column x or later lies in first + 1 .. lastIndex:
            // xOf(first) < x <= xOf(lastIndex).
            const double guess = std::ceil((x - 0.5 - x0) * perPixel);
            int j = guess < first + 1.0 ? first + 1 : guess > lastIndex ? lastIndex : static_cast<int>(guess);
            // Where the quick coordinates of j and of j - 1 lie clear of column x's left edge, as in
            // pixelOf, the exact ones fall on the same sides of it: xOf(j - 1) < x <= xOf(j).
            const bool clear = quick && x0 + j * perIndex + 0.5 >= x + 1e-6 &&
                               (j == first + 1 || x0 + (j - 1) * perIndex + 0.5 <= x - 1e-6);
            if (!clear) {
                while (j > first + 1 && xOf(j - 1) >= x)
                    --j;
                while (xOf(j) < x)
                    ++j;
            }
            if (j > runs.back()) {   // else column x holds no index
                xs.push_back(x);
                runs.push_back(j);
            } else {
                xs.back() = x;   // the run found for the column before starts in a later column
            }
        }
        runs.push_back(lastIndex + 1);
    };
    std::vector<float> his, los;
    auto extremes = [&](const int* starts, int count) {
        his.resize(static_cast<size_t>(std::max(count, 0)));
        los.resize(his.size());
        RunExtremes(values, starts, count, his.data(), los.data());
    };

    if (!isLevel || GraphMethod != 1) {
        if (s <= 1) {
            const int y = yOf(values[0]);
            Line(dc, x0, y, x1, y);
        } else {
            // At most three points a pixel column: where the curve enters it, and its extremes,
            // unless it is the last.
            findColumns(0, last);
            const int n = static_cast<int>(xs.size());
            extremes(runs.data(), n - 1);
            std::vector<POINT> points;
            points.reserve(3 * static_cast<size_t>(n) + 1);
            for (int k = 0; k < n; ++k) {
                points.push_back(POINT{xs[k], yOf(values[runs[k]])});
                if (k < n - 1 && his[k] != los[k]) {
                    points.push_back(POINT{xs[k], yOf(his[k])});
                    points.push_back(POINT{xs[k], yOf(los[k])});
                }
            }
            points.push_back(POINT{x1, points.back().y});
            dc->Polyline(points.data(), static_cast<int>(points.size()));
        }
    } else {
        const int zero = yOf(0);
        Line(dc, x0, zero, x1, zero);
        if (s > 0) {
            // Sample j stands in column x(j + 1); a column shows the extremes of the samples of the
            // column before it at the next one.
            findColumns(1, last + 1);
            const int n = static_cast<int>(xs.size());
            std::vector<int> held(runs.begin(), runs.begin() + n);
            for (int& j : held)
                --j;
            extremes(held.data(), n - 1);
            std::vector<CDC::ColumnLine> bars;
            bars.reserve(2 * static_cast<size_t>(n));
            for (int k = 1; k < n && xs[k] <= x1; ++k) {
                if (held[k] - held[k - 1] > 1) {
                    bars.push_back({xs[k], zero, yOf(his[k - 1])});
                    bars.push_back({xs[k], zero, yOf(los[k - 1])});
                } else {
                    bars.push_back({xs[k], zero, yOf(values[held[k]])});
                }
            }
            if (!bars.empty())
                dc->ColumnLines(bars.data(), static_cast<int>(bars.size()));
        }
    }
    dc->SelectObject(oldPen);
}

void CDrawWavelet::DrawLevelScale(CDC* dc, int x0, int)
{
    const int h = CharHeight;
    int first, last;
    ShownLevels(first, last);
    unsigned oldAlign = dc->SetTextAlign(TA_RIGHT | TA_TOP);
    dc->TextOut(x0, RowTop[0], LabelFormat("%5.0f ", ShownMax));
    dc->TextOut(x0, RowBottom[0] - h, LabelFormat("%5.0f ", ShownMin));
    for (int level = first; level <= last; ++level) {
        const int k = level - first + 1;
        dc->TextOut(x0, RowTop[k] + 2, LabelFormat("%5.0f ", LevelMax[level - 1]));
        dc->TextOut(x0, RowBottom[k] - h, LabelFormat("%5.0f ", LevelMin[level - 1]));
    }
    dc->SetTextAlign(oldAlign);
}

void CDrawWavelet::DrawWaveletTimeAxis(CDC* dc, int x0, int x1, int rows)
{
    if (rows < 1 || rows > kRows)
        return;
    const int w = CharWidth, h = CharHeight;
    const double rate = DataFormat.nSamplesPerSec ? DataFormat.nSamplesPerSec : 44100.0;
    double span = (IndexEnd[0] - IndexStart[0]) / rate;
    if (span == 0)
        span = 1e-10;
    const double p = (x1 - x0) / span;
    double step, first;
    GetTickStep(0, span, step, first);

    CPen pen(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CPen* oldPen = dc->SelectObject(&pen);
    unsigned oldAlign = dc->SetTextAlign(TA_CENTER | TA_TOP);
    const int y = RowBottom[rows - 1] + 1;
    bool any = false;
    RECT lastBox;
    std::vector<CDC::ColumnLine> ticks;
    // Ticks counted by index, so the walk ends for any span; far more ticks than pixels never fit.
    const int maxTicks = std::max(x1 - x0, 0) + 2;
    for (int k = 0; k < maxTicks && step > 0; ++k) {
        const double t = k * step;
        if (!(t < span))
            break;
        const int x = ToPixel(x0 + t * p);
        const std::string label = SecFlg == 1 ? LabelFormat(" %.3lf ", t) : LabelFormat(" %.1lf ", t * 1000);
        const RECT box{x, y, x + CharCount(label) * w, y + h};
        if (any && Overlap(box, lastBox))
            continue;
        dc->TextOut(x, y, label);
        for (int r = 0; r < rows; ++r)
            ticks.push_back({x, RowTop[r], RowBottom[r]});
        lastBox = box;
        any = true;
    }
    // The tick lines stand within the rows and the labels below them, so they go in one batch.
    if (!ticks.empty())
        dc->ColumnLines(ticks.data(), static_cast<int>(ticks.size()));
    dc->TextOut((x0 + x1) / 2, y + h, SecFlg == 1 ? "sec" : "msec");
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldPen);
}
