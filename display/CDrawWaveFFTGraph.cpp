// Display mode 1: live and hold spectra as curves or octave band bars, the peak labels and the
// cursor with its readout. The curve and bar drawers also serve the 3-D display (selector 2).
#include <algorithm>
#include <cmath>
#include <vector>

#include "display/CDrawWave.h"
#include "display/BinLoops.h"
#include "display/LabelFormat.h"
#include "display/OctaveBandWalk.h"
#include "platform/gdi/CDC.h"
#include "appbase/CPexamonAppBase.h"

// Clips slot c's shown range to bins that may be read: not below 0, past the buffers or, when
// DataCount is above 0, past its last bin. IndexStart -1, IndexEnd 600 and DataCount 512 give 0 to
// 511. False means nothing may be read.
bool CDrawWave::ReadableBins(int c, int& from, int& to) const
{
    if (c < 0 || c > 1)
        return false;
    from = std::max(IndexStart[c], 0);
    to = std::min(IndexEnd[c], kBufferFrames - 1);
    if (DataCount > 0)
        to = std::min(to, DataCount - 1);
    return from <= to;
}

// Keeps BinToAxis(i, 0) for bins 0 to BinCount, end included, and rebuilds it only when the count,
// the sample rate or FFTMemFlag's being zero changes. The reference is to the member itself, so a
// rebuild changes what an earlier caller holds.
const std::vector<double>& CDrawWave::BinAxisTable()
{
    const int kind = FFTMemFlag != 0 ? 1 : 0;
    const int count = std::clamp(BinCount, 0, kBufferFrames);
    if (BinAxisCount != count || BinAxisRate != DataFormat.nSamplesPerSec || BinAxisKind != kind) {
        BinAxis.resize(static_cast<size_t>(count) + 1);
        for (int i = 0; i <= count; ++i)
            BinAxis[i] = BinToAxis(i, 0);
        BinAxisCount = count;
        BinAxisRate = DataFormat.nSamplesPerSec;
        BinAxisKind = kind;
    }
    return BinAxis;
}

// Selector 0 is the hold curve in separate panes and channel 2 in the overlays. COLORREF keeps red
// in its low byte, so in print it comes out red, the others blue.
COLORREF CDrawWave::SelectorColor(CDC* dc, int selector) const
{
    return selector == 0 ? DeviceColor(dc, SpecColor1, 0x0000FF) : DeviceColor(dc, SpecColor0, 0xFF0000);
}

void CDrawWave::DrawSpectrumGraph(CDC* dc)
{
    // The frame comes first because DrawFrame also sets the pane edges the scales below need.
    // Without an analysed block the frame alone is the picture.
    if (!DrawFrame(dc) || !Analysed)
        return;

    if (PaneRight[0] == PaneLeft[0]) {
        PaneLeft[0] -= 1;
        PaneRight[0] += 1;
    }
    const double w = PaneRight[0] - PaneLeft[0];
    for (int c = 0; c < 2; ++c) {
        // x = u * XScale + XOffset puts the slot's first bin on the left edge and its last on the
        // right. With bin numbers as u, bins 100 to 400 on a pane 600 wide from pixel 80 give
        // scale 2 and offset -120, so bin 400 lands on 680.
        if (FFTMemFlag != 0) {
            double s = BinToAxis(IndexStart[c], 0), e = BinToAxis(IndexEnd[c], 0);
            if (s == e) {
                s -= 1;
                e += 1;
            }
            XScale[c] = w / (e - s);
            XOffset[c] = PaneLeft[0] - XScale[c] * s;
        } else {
            // The members themselves are widened here, not copies as above: a lone bin 0 becomes
            // -1 to 1, and ReadableBins cuts the -1 off again.
            if (IndexEnd[c] == IndexStart[c]) {
                IndexStart[c] -= 1;
                IndexEnd[c] += 1;
            }
            XScale[c] = w / (IndexEnd[c] - IndexStart[c]);
            XOffset[c] = PaneLeft[0] - IndexStart[c] * XScale[c];
        }
    }
    double max, min;
    GetShownRange(max, min);
    if (max == min) {
        max += 1;
        min -= 1;
    }
    for (int p = 0; p < 2; ++p) {
        // Pixels grow downwards, so YScale is negative: a pane from 20 to 220 with levels 0 to 100
        // gives -2 and offset 220, putting level 100 at 20.
        YScale[p] = (PaneTop[p] - PaneBottom[p]) / (max - min);
        YOffset[p] = PaneBottom[p] - YScale[p] * min;
    }

    // c picks the frequency scale and band rows, p the pane and level scale, selector the colour.
    // Bars return early, so peak labels go with live curves only.
    auto pass = [&](const float* values, int selector, int c, int p, bool live) {
        if (Spector != 0) {
            DrawOctaveBars(dc, values, XScale[c], XOffset[c], YScale[p], YOffset[p], PaneTop[p], PaneRight[p],
                           PaneBottom[p], selector, c);
            return;
        }
        if (FFTMemFlag != 0)
            DrawSpectrumLine(dc, values, BinToAxis(IndexStart[c], 0), XScale[c], XOffset[c], YScale[p], YOffset[p],
                             PaneLeft[p], PaneTop[p], PaneRight[p], PaneBottom[p], 1, selector, c);
        else
            DrawSpectrumLineBins(dc, values, XScale[c], XOffset[c], YScale[p], YOffset[p], PaneLeft[p], PaneTop[p],
                                 PaneRight[p], PaneBottom[p], selector, c);
        if (live)
            DrawPeakLabels(dc, values, XScale[c], XOffset[c], PaneTop[p], PaneBottom[p], FFTMemFlag != 0 ? 1 : 0, c);
    };
    // Hold before live, channel 1 before channel 2; in the overlays channel 2 takes channel 1's
    // frequency range and band-row slot.
    const int c2 = OverlayMode == 0 ? 1 : 0;
    // OverlayMode 0 draws hold and live for each channel, 1 both live buffers in one pane, 2 both
    // hold buffers. DrawFrame has set it to 0 unless both channels are shown. The selectors used
    // in the overlays agree with the legend's colours.
    if (Channel1Shown && HoldFlag && OverlayMode != 1)
        pass(HoldBuf1, OverlayMode == 2 ? 1 : 0, 0, 0, false);
    if (Channel1Shown && OverlayMode != 2)
        pass(ChannelBuf1, 1, 0, 0, true);
    if (Channel2Shown && HoldFlag && OverlayMode != 1)
        pass(HoldBuf2, 0, c2, 1, false);
    if (Channel2Shown && OverlayMode != 2)
        pass(ChannelBuf2, OverlayMode == 0 ? 1 : 0, c2, 1, true);

    // The fresh picture has covered any inverted cursor; with CursorDrawn left at 1, DrawCursor
    // would draw the old form again.
    CursorDrawn = 0;
    DrawCursor(dc, 0);
    // Set after the cursor, because DrawCursor compares it with FFTMemFlag: the first picture
    // after a change of axis carries no cursor.
    CursorLastAxis = FFTMemFlag;
}

// Works out each bin's pixel column once and reuses it, for hold and live alike, until a value in
// the key changes; anything more that xOf comes to depend on must join the key. The pointer is
// shifted back by from, so it is indexed by bin number: with from 100, column[100] is x[0]. It
// holds for the given bins only, until the next rebuild.
const int* CDrawWave::MapColumns(BinColumns& map, int from, int to, double xScale, double xOffset, int axisFlag,
                                 const std::function<int(int)>& xOf)
{
    if (map.from != from || map.to != to || map.axisFlag != axisFlag || map.xScale != xScale ||
        map.xOffset != xOffset || map.axisKind != FFTMemFlag || map.bins != DataCount ||
        map.rate != DataFormat.nSamplesPerSec || map.x.empty()) {
        map.x.resize(static_cast<size_t>(to - from + 1));
        for (int i = from; i <= to; ++i)
            map.x[i - from] = xOf(i);
        map.from = from;
        map.to = to;
        map.axisFlag = axisFlag;
        map.xScale = xScale;
        map.xOffset = xOffset;
        map.axisKind = FFTMemFlag;
        map.bins = DataCount;
        map.rate = DataFormat.nSamplesPerSec;
    }
    return map.x.data() - from;
}

// At most two points per pixel column: the extremes of the bins that fall into it.
void CDrawWave::DrawSpectrumLine(CDC* dc, const float* values, double start, double xScale, double xOffset,
                                 double yScale, double yOffset, int left, int top, int right, int bottom,
                                 int axisFlag, int selector, int c)
{
    int from, to;
    if (!values || !ReadableBins(c, from, to) || to < from)
        return;
    const size_t room = 2 * static_cast<size_t>(std::max(right - left, 0)) + 10;
    std::vector<POINT> points;
    points.reserve(room);
    auto yOf = [&](double v) { return std::clamp(ToPixel(v * yScale + yOffset), top, bottom); };
    const std::vector<double>& notes = BinAxisTable();
    auto axisOf = [&](int i) { return i < static_cast<int>(notes.size()) ? notes[i] : BinToAxis(i, 0); };
    auto xOf = [&](int i) { return ToPixel((axisFlag ? axisOf(i) : double(i)) * xScale + xOffset); };
    const int* column = MapColumns(ColumnCache[c == 1 ? 1 : 0], from, to, xScale, xOffset, axisFlag, xOf);
    // The columns of bins first..last, appended to list while it has room.
    auto columns = [&](std::vector<POINT>& list, int first, int last, int xStart) {
        // A column is written when the first bin of the next turns up: values 1, 4, 2, 3 in
        // columns 5, 5, 5, 6 give the points of 4 and then 1 in column 5 once the fourth bin is
        // reached.
        int xc = xStart;
        float hi = values[first], lo = hi;
        int i = first + 1;
        while (i <= last) {
            if (column[i] != xc) {
                if (list.size() + 2 > room)
                    break;
                list.push_back(POINT{xc, yOf(hi)});
                if (hi != lo)
                    list.push_back(POINT{xc, yOf(lo)});
                xc = column[i];
                hi = lo = values[i];
                ++i;
            }
            // The rest of the bins of this column.
            int end = i;
            while (end <= last && column[end] == xc)
                ++end;
            // Many bins to a column (a long block on a linear axis) go through the vector loop.
            if (end - i >= 32) {
                WidenExtremes(values, i, end - 1, hi, lo);
                i = end;
            }
            for (; i < end; ++i) {
                hi = std::max(hi, values[i]);
                lo = std::min(lo, values[i]);
            }
        }
    };

    CPen pen(PS_SOLID, 1, SelectorColor(dc, selector));
    CPen* oldPen = dc->SelectObject(&pen);
    // The 3-D curve is a closed area: two corners below the pane, right then left, the curve from
    // left to right, and Polygon joins its end to the first corner. The brush already selected in
    // dc fills it.
    if (selector == 2) {
        points.push_back(POINT{right, bottom + 2});
        points.push_back(POINT{left, bottom + 2});
    }
    columns(points, from, to, std::max(ToPixel(start * xScale + xOffset), PaneLeft[0]));
    if (selector == 2)
        dc->Polygon(points.data(), static_cast<int>(points.size()));
    else
        dc->Polyline(points.data(), static_cast<int>(points.size()));

    if (selector == 2 && n3DColorFlag2) {
        int first = std::max(static_cast<int>(HzToBin(nColorStart)), from);
        int last = std::min(static_cast<int>(HzToBin(nColorEnd)), to);
        if (first <= last) {
            std::vector<POINT> band;
            band.reserve(room);
            columns(band, first, last, column[first]);
            CPen red(PS_SOLID, 1, DeviceColor(dc, SpecColor1, 0x0000FF));
            dc->SelectObject(&red);
            dc->Polyline(band.data(), static_cast<int>(band.size()));
            // A pen must not be destroyed while selected, and red dies with this block.
            dc->SelectObject(&pen);
        }
    }
    dc->SelectObject(oldPen);
}

void CDrawWave::DrawSpectrumLineBins(CDC* dc, const float* values, double xScale, double xOffset, double yScale,
                                     double yOffset, int left, int top, int right, int bottom, int selector, int c)
{
    if (c < 0 || c > 1)
        return;
    DrawSpectrumLine(dc, values, IndexStart[c], xScale, xOffset, yScale, yOffset, left, top, right, bottom, 0,
                     selector, c);
}

// beforeBin gets each bin before it is judged, bar each finished bar; a false from bar ends the
// walk. Drawing and the cursor's lookup both go through here, so they agree on edges and levels.
template <typename BeforeBin, typename Bar>
void CDrawWave::WalkOctaveBars(const float* values, double xScale, double xOffset, int right, int c,
                               BeforeBin&& beforeBin, Bar&& bar)
{
    int from, to;
    if (FFTMemFlag == 0 || !values || !ReadableBins(c, from, to))
        return;
    auto xOf = [&](double u) { return ToPixel(u * xScale + xOffset); };
    const std::vector<double>& notes = BinAxisTable();
    auto axisOf = [&](int i) { return i < static_cast<int>(notes.size()) ? notes[i] : BinToAxis(i, 0); };

    const double s = axisOf(from);
    OctaveBandWalk walk(BandTable(Spector));
    // Every shown bin may lie beyond the table's last band: no bars.
    if (!walk.Reach(s))
        return;
    int xPrev = xOf(s);
    double level = values[from];
    for (int i = from; i <= to; ++i) {
        beforeBin(i);
        const double u = axisOf(i);
        if (walk.Holds(u)) {
            level = std::max(level, double(values[i]));
            continue;
        }
        // The band is complete; the bands after it that hold no bin (narrower than a bin at low
        // frequencies) repeat its level, each under its own centre.
        do {
            // With bins at notes 10, 11 and 14 and bands ending at 12, 13 and 15, bin 14 closes
            // the first band with the larger level of bins 10 and 11, the band up to 13 repeats
            // it, and the walk stops at the third, where level starts again from bin 14.
            const int xr = std::min(xOf(walk.UpperNote()), right);
            if (!bar(OctaveBar{xPrev, xr, walk.CentreNote(), level}))
                return;
            xPrev = xr;
        } while (walk.Next() && !walk.Holds(u));
        if (walk.Done())
            return;   // the rest of the range lies beyond the table's last band: no bars
        level = values[i];
    }
    // The last band is still open when the bins run out; its bar runs to the pane's right edge
    // unless an earlier one reached it.
    if (!walk.Done() && xPrev != right)
        bar(OctaveBar{xPrev, right, walk.CentreNote(), level});
}

void CDrawWave::DrawOctaveBars(CDC* dc, const float* values, double xScale, double xOffset, double yScale,
                               double yOffset, int top, int right, int bottom, int selector, int c)
{
    int from, to;
    if (FFTMemFlag == 0 || !values || !ReadableBins(c, from, to))
        return;
    CPen penA(PS_SOLID, 1, SelectorColor(dc, selector));
    CPen penB(PS_SOLID, 1, DeviceColor(dc, SpecColor1, 0x0000FF));
    CBrush brush(DeviceColor(dc, BaseColor, 0xFFFFFF));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&penA);
    auto yOf = [&](double v) { return std::clamp(ToPixel(v * yScale + yOffset), top, bottom); };

    // Only the count is reset, not the columns: a second pass over the slot writes the same rows
    // again and fills its own column beside the first.
    BandRows.count[c] = 0;
    const int cs = static_cast<int>(HzToBin(nColorStart)), ce = static_cast<int>(HzToBin(nColorEnd));
    bool colourBand = false;
    auto colour = [&](int i) {
        // With cs 10 and ce 20, penB is taken at bin 10 and given back at 20. A bar is drawn when
        // the next band's first bin arrives, in the pen in force at that bin.
        if (!colourBand && cs <= i && i <= ce) {
            colourBand = true;
            dc->SelectObject(&penB);
        } else if (colourBand && (i <= cs || i >= ce)) {
            colourBand = false;
            dc->SelectObject(&penA);
        }
    };
    auto draw = [&](const OctaveBar& b) {
        dc->Rectangle(b.left + 1, yOf(b.level), b.right - 1, bottom);
        AddBandRow(b.centre, b.level, selector, c);
        return true;
    };
    // Only the 3-D display's colour band looks at the bins one by one.
    if (selector == 2 && n3DColorFlag2)
        WalkOctaveBars(values, xScale, xOffset, right, c, colour, draw);
    else
        WalkOctaveBars(values, xScale, xOffset, right, c, [](int) {}, draw);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// Looks a bar up by pixel column or, with a negative x, by its band's centre note, on the scales
// the last picture left. found is written only when the answer is true.
bool CDrawWave::OctaveBarAt(const float* values, int c, int x, double centre, OctaveBar& found)
{
    if (c < 0 || c > 1)
        return false;
    bool hit = false;
    WalkOctaveBars(values, XScale[c], XOffset[c], PaneRight[c], c, [](int) {}, [&](const OctaveBar& b) {
        // The right edge belongs to a bar, the left does not: column 20 between bars 10 to 20 and
        // 20 to 30 goes to the first.
        hit = x >= 0 ? b.left < x && x <= b.right : std::abs(b.centre - centre) < 1e-6;
        if (hit)
            found = b;
        return !hit && (x < 0 || b.right < x);
    });
    return hit;
}

void CDrawWave::AddBandRow(double centre, double value, int selector, int slot)
{
    if (slot < 0 || slot > 1)
        return;
    float f = static_cast<float>(NoteToHz(centre));
    int& n = BandRows.count[slot];
    n = std::clamp(n, 0, BandRowTable::kRows);
    // A centre equal to the row before counts as the same band and adds nothing.
    if (n > 0 && BandRows.bandFreq[slot][n - 1] == f)
        return;
    if (n >= BandRowTable::kRows)
        return;
    BandRows.bandFreq[slot][n] = f;
    if (selector == 0)
        BandRows.hold[slot][n] = static_cast<float>(value);
    else
        BandRows.level[slot][n] = static_cast<float>(value);
    ++n;
}

void CDrawWave::DrawPeakLabels(CDC* dc, const float* values, double xScale, double xOffset, int top, int bottom,
                               int axisFlag, int c)
{
    if (bPeakFindFlg != 1 || !values || c < 0 || c > 1)
        return;
    PeakPair peaks[kMaxPeaks];
    int n = FindPeaks(std::clamp(nNoOfPeak, 0, static_cast<int>(kMaxPeaks)), peaks, values, c);
    if (n <= 0)
        return;
    int oldMode = dc->SetBkMode(TRANSPARENT);
    unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    // One row of the font drawn with, on a picture as on a device.
    TEXTMETRICW tm;
    dc->GetTextMetrics(&tm);
    const int lineHeight = tm.tmHeight;
    CPen pen(PS_SOLID, 1, DeviceColor(dc, PeakColor, 0x00FF00));
    CPen* oldPen = dc->SelectObject(&pen);
    for (int k = 0; k < std::min(n, static_cast<int>(kMaxPeaks)); ++k) {
        // The row goes by k even when a peak outside the range is skipped, so each peak keeps its
        // own height.
        int y = top + k * lineHeight;
        int bin = peaks[k].bin;
        if (bin < IndexStart[c] || bin > IndexEnd[c])
            continue;
        double u = axisFlag == 1 ? BinToAxis(bin, 0) : bin;
        int x = ToPixel(u * xScale + xOffset);
        dc->MoveTo(x, top);
        dc->LineTo(x, bottom);
        std::string label;
        if (FFTMemFlag == 0 || FFTMemFlag == 1)
            label = LabelFormat(" %.1lfHz", BinToHz(bin));
        else
            FormatFreqLabel(BinToAxis(bin, 1), label, 0, 1);
        label += LabelFormat(" %.1f", peaks[k].level);
        dc->TextOut(x, y, label);
    }
    dc->SelectObject(oldPen);
    dc->SetTextAlign(oldAlign);
    dc->SetBkMode(oldMode);
}

// A nonzero arg draws by inverting, so the same form drawn twice vanishes; zero belongs to a whole
// picture and uses the pen. After the first return, which leaves dc untouched, every exit must go
// through restore, since the font and pen made here die with the call.
void CDrawWave::DrawCursor(CDC* dc, int arg)
{
    if (!CursorState || (DisplayMode == 1 && CursorLastAxis != FFTMemFlag) || CursorIndex < 0 ||
        CursorIndex >= kBufferFrames)
        return;
    const int c = CursorChannel == 1 ? 1 : 0;
    const float* buffer = c == 1 ? ChannelBuf2 : ChannelBuf1;
    const int index = static_cast<int>(CursorIndex);
    const bool spectrum = DisplayMode == 1;
    const bool flat = DisplayMode == 0 || DisplayMode == 1 || DisplayMode == 2;

    int oldRop = dc->GetROP2();
    int oldMode = dc->GetBkMode();
    COLORREF oldBk = dc->GetBkColor();
    CFont font;
    CFont* oldFont = nullptr;
    if (arg) {
        dc->SetROP2(R2_NOT);
        dc->SetBkMode(OPAQUE);
        dc->SetBkColor(AppColor);
        LOGFONTW lf;
        CPexamonAppBase::ScaleLogFont(lf, dc, ScaleFont.LogFont);
        if (font.CreateFontIndirect(&lf))
            oldFont = dc->SelectObject(&font);
        dc->SetTextColor(ScaleFont.TextColor);
    }

    // On octave bars the cursor stands on its band, at the middle of the bar as this picture
    // draws it, and reads the band's level.
    const bool octave = spectrum && OctaveCursor();
    const double centre = HzToNote(CursorFreq);
    auto levelOf = [&](const float* values) {
        OctaveBar bar{};
        if (!octave)
            return double(values[index]);
        return OctaveBarAt(values, c, -1, centre, bar) ? bar.level : 0.0;
    };
    double u = spectrum ? BinToAxis(index, 0) : double(index);
    int t = ToPixel(u * XScale[c] + XOffset[c]);
    OctaveBar band{};
    const bool onBand = octave && OctaveBarAt(buffer, c, -1, centre, band);
    if (onBand)
        t = (band.left + band.right) / 2;
    const double level = onBand ? band.level : double(buffer[index]);
    int d = arg;
    if (flat)
        d = std::clamp(ToPixel(level * YScale[c] + YOffset[c]), PaneTop[c], PaneBottom[c]);
    if (DisplayMode == 3 && n3DDirection == 1)
        d = ObliqueEdgeX(t, c);
    // A cursor placed elsewhere (another display, another mapping) may fall outside this pane:
    // it is not drawn there.
    const bool rows = DisplayMode == 3 && n3DDirection == 1;
    // With n3DDirection 1 the bins run down the pane and t is a y, hence the test against top and
    // bottom.
    const bool inPane = (!octave || onBand) &&
                        (rows ? PaneTop[c] <= t && t <= PaneBottom[c] : PaneLeft[c] <= t && t <= PaneRight[c]);

    CPen pen(PS_SOLID, 1, DeviceColor(dc, PeakColor, 0x00FF00));
    CPen* oldPen = dc->SelectObject(&pen);
    auto line = [&](int x1, int y1, int x2, int y2) {
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
    };
    auto drawForm = [&](int pt, int pd, int top, int bottom) {
        if (DisplayMode == 3 && n3DDirection == 0)
            line(pt + PaneShift[c], top, pt, bottom);
        else if (DisplayMode == 3)
            line(pd, pt, pd + PaneRight[c] - PaneLeft[c], pt);
        else
            line(pt, top, pt, bottom);
        if (flat)
            line(pt - 20, pd, pt + 20, pd);
    };
    auto restore = [&] {
        dc->SelectObject(oldPen);
        if (oldFont)
            dc->SelectObject(oldFont);
        if (arg) {
            dc->SetBkColor(oldBk);
            dc->SetBkMode(oldMode);
        }
        dc->SetROP2(oldRop);
    };
    // Inverting the saved form again brings back what lay below. This comes before the pane test
    // so that a cursor leaving the pane disappears, and uses saved coordinates because the scales
    // may have changed.
    if (CursorDrawn == 1)
        drawForm(CursorOldX, CursorOldY, CursorOldTop, CursorOldBottom);
    if (!inPane) {
        CursorDrawn = 0;
        restore();
        return;
    }
    drawForm(t, d, PaneTop[c], PaneBottom[c]);
    CursorOldX = t;
    CursorOldY = d;
    CursorOldTop = PaneTop[c];
    CursorOldBottom = PaneBottom[c];
    // A whole picture carries its cursor in ordinary pixels: nothing to invert away later.
    CursorDrawn = arg ? 1 : 0;

    std::string readout;
    const bool db = YDSP2 == 1;
    if (spectrum && OverlayMode == 0) {
        readout = db ? LabelFormat("     %-8.2fHz %-7.1fdB ", CursorFreq, level)
                     : LabelFormat("     %-8.2fHz %-7.1f ", CursorFreq, level);
    } else if (spectrum) {
        // Both channels are read at the cursor's place; on bars, a band not found reads 0.
        const double a = levelOf(OverlayMode == 2 ? HoldBuf1 : ChannelBuf1);
        const double b = levelOf(OverlayMode == 2 ? HoldBuf2 : ChannelBuf2);
        readout = db ? LabelFormat("     %-8.2fHz %-7.1fdB %-7.1fdB ", CursorFreq, a, b)
                     : LabelFormat("     %-8.2fHz %-7.1f %-7.1f ", CursorFreq, a, b);
    } else {
        double s = SamplesToSeconds(XToSample(t, c));
        readout = SecFlg == 1 ? LabelFormat("    %.3f sec ", s) : LabelFormat("    %.1f msec ", s * 1000);
    }
    unsigned oldAlign = dc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
    dc->TextOut(GraphRect.right, GraphRect.bottom, readout);
    dc->SetTextAlign(oldAlign);
    restore();
}
