// Display mode 3: the oblique box of each pane, its layout from the projection factors, the
// frequency labels along a segment (the chart uses them too), the marker lines of the 3-D picture
// and its hit tests.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "display/CDraw3DWave.h"
#include "display/LabelFormat.h"
#include "platform/gdi/CDC.h"
#include "appbase/CPexamonAppBase.h"

namespace {

// A COLORREF holds red in its lowest byte, so this is pure red.
constexpr COLORREF kMarkerColor = 0x0000FF;
// No label walk takes more steps than this, whatever the range.
constexpr int kMaxLabels = 2000;


// Rectangles that merely touch do not overlap, so a label may start exactly where the last one
// ends.
bool Overlap(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Plus 0.5, truncated toward zero, as every position of the 3-D picture is rounded.
int Round(double v)
{
    // Converting NaN or a value beyond the range of int is undefined, hence this test and the
    // clamp. Negative values round unevenly: 1.6 gives 2, but -1.6 gives -1.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v + 0.5, -1e9, 1e9));
}

// A projection factor as the layout can use it: the rotation keeps the factors within -1..1, and a
// stored one beyond that (or no number at all) would shift the box past what the pixel arithmetic
// holds. Its sign, which says where the back lies, is kept.
double UsableFactor(double factor)
{
    // NaN is tested first because clamp would let it through.
    return std::isnan(factor) ? 0.0 : std::clamp(factor, -1.0, 1.0);
}

void Line(CDC* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

} // namespace

double CDraw3DWave::NextBandEdge(double note, int kind, int direction) const
{
    // The looked-up edge counts only when it lies strictly beyond the note in the direction asked
    // for; otherwise a walk that steps from edge to edge would stand still or turn back.
    const double edge = BandBoundaryNote(note, kind, direction);
    if (direction > 0)
        return edge > note ? edge : std::numeric_limits<double>::infinity();
    return edge < note ? edge : -std::numeric_limits<double>::infinity();
}

// Places the left and right ends of the back and front edges, shared by both panes, and sets the X
// start and end members used when frequency runs across. Returns 0 when the margins leave no
// width.
int CDraw3DWave::LayoutBoxX(int& xBackLeft, int& xFrontLeft, int& xBackRight, int& xFrontRight)
{
    const int cw = CharWidth;
    const GraphRectangle& g = GraphRect;
    int L, R;
    // Ten character widths are left free on one side, on the right only when frequency runs across
    // and the back lies to the left.
    if (n3DDirection == 1 && dXFPar > 0) {
        L = g.left + cw;
        R = g.right - 10 * cw;
    } else {
        L = g.left + 10 * cw;
        R = g.right - cw;
    }
    if (R - L < 0)
        return 0;
    // With time across the back may not lie to the right. The member itself is changed, so the 0
    // lasts until the factor is set again, and the destructor would store it.
    if (n3DDirection == 0 && dXFPar < 0)
        dXFPar = 0;
    // With L = 100, R = 500 and a factor of 0.262 this is (350 - 100) * 0.262, cut to 65: the back
    // runs from 100 to 435 and the front from 165 to 500.
    const int f = static_cast<int>((((3 * R - L) / 4) - L) * UsableFactor(dXFPar));
    if (dXFPar >= 0) {
        xBackLeft = L;
        xFrontLeft = L + f;
        xBackRight = R - f;
        xFrontRight = R;
        // Eight character widths at the left of both edges become the label strip; for a negative
        // factor the strip is at the right.
        XFrontStart = xFrontLeft + 8 * cw;
        XFrontEnd = xFrontRight;
        XBackStart = xBackLeft + 8 * cw;
        XBackEnd = xBackRight;
    } else {
        // Here f is negative, so subtracting it moves the back's left end to the right, and adding
        // it moves the front's right end to the left.
        xBackLeft = L - f;
        xFrontLeft = L;
        xBackRight = R;
        xFrontRight = R + f;
        XFrontStart = xFrontLeft;
        XFrontEnd = xFrontRight - 8 * cw;
        XBackStart = xBackLeft;
        XBackEnd = xBackRight - 8 * cw;
    }
    return 1;
}

// Part 0 takes the whole graph height, 1 the upper half and 2 the lower; room for text is kept
// above and below. Returns 0 when no height is left.
int CDraw3DWave::LayoutPaneY(int& yBackTop, int& yBackBase, int& yFrontTop, int& yFrontBase, int part)
{
    const int ch = CharHeight;
    int t = GraphRect.top + ch, b = GraphRect.bottom - 2 * ch - 3;
    const int m = (t + b) / 2;
    if (part == 1)
        b = m - ch - 2;
    else if (part == 2)
        t = m + ch + 2;
    if (b - t < 0)
        return 0;
    // A negative factor still lays out no pane.
    const int e = static_cast<int>((b - t) * UsableFactor(dYFPar));
    // With t = 20, b = 220 and a factor of 0.134, e is 26: the back wall spans 20 to 46, the front
    // 194 to 220, and the floor runs from 46 down to 220. At a factor of 1 the floor has no depth.
    yBackTop = t;
    yBackBase = t + e;
    yFrontTop = b - e;
    yFrontBase = b;
    return 1;
}

// Starts a fresh 3-D picture: computes the geometry, resets the horizons, publishes the pane
// fields, then draws boxes, labels and level axes and sets the step from line to line. On a return
// of 0 the boxes, pane fields and horizons keep their old values, though the background is already
// filled.
int CDraw3DWave::Layout3D(CDC* dc)
{
    const int cw = CharWidth;
    const GraphRectangle& g = GraphRect;
    const bool timeAcross = n3DDirection == 0;
    nLabelGuardX = 0;
    if (!dc->IsPrinting()) {
        CBrush background(AppColor);
        dc->FillRect(RECT{g.left, g.top, g.right, g.bottom}, &background);
    }
    BoxGeometry box;
    if (!LayoutBoxX(box.XBackLeft, box.XFrontLeft, box.XBackRight, box.XFrontRight))
        return 0;
    if (timeAcross && (box.XFrontLeft < box.XBackLeft || box.XFrontRight < box.XFrontLeft))
        return 0;
    const bool both = Channel1Shown && Channel2Shown;
    // The lower pane differs only in its y values, so it starts from the x layout just made.
    BoxGeometry lower = box;
    auto pane = [&](BoxGeometry& b, int part) {
        return LayoutPaneY(b.YBackTop, b.YBackBase, b.YFrontTop, b.YFrontBase, part) && b.YFrontBase >= b.YFrontTop &&
               b.YBackBase >= b.YBackTop;
    };
    if (!pane(box, both ? 1 : 0))
        return 0;
    if (both ? !pane(lower, 2) : false)
        return 0;
    // With one channel shown both entries hold the same box, so pane 1 never keeps stale geometry.
    if (!both)
        lower = box;

    // The horizon of a pane covers x from 0 to twice the graph's width.
    auto makeHorizon = [&](int p) {
        const int size = std::max(2 * (g.right - g.left), 0);
        // The buffer is replaced only when the width changes, and has one entry at least. Its
        // contents are reset at every layout, or lines of the previous picture would still hide
        // new ones.
        if (size != HorizonSize[p] || !pHorizon[p]) {
            delete[] pHorizon[p];
            pHorizon[p] = new int[std::max(size, 1)];
            HorizonSize[p] = size;
        }
        std::fill(pHorizon[p], pHorizon[p] + HorizonSize[p], g.bottom);
    };
    auto drawPane = [&](const BoxGeometry& b) {
        if (timeAcross)
            DrawBox3D(dc, b.XBackLeft, b.XFrontLeft, b.XBackRight, b.XFrontRight, b.YBackTop, b.YBackBase, b.YFrontTop,
                      b.YFrontBase, true);
        else
            DrawBox3D(dc, XBackStart, XFrontStart, XBackEnd, XFrontEnd, b.YBackTop, b.YBackBase, b.YFrontTop,
                      b.YFrontBase, true);
    };
    auto labels = [&](const BoxGeometry& b, int p) {
        const int c = both ? p : (Channel1Shown ? 0 : 1);
        if (timeAcross)
            DrawFreqAxisAlong(dc, b.XBackLeft, b.YBackBase, b.XFrontLeft, b.YFrontBase, 0, c);
        else
            DrawFreqAxisAlong(dc, XFrontStart, b.YFrontBase, XFrontEnd, b.YFrontBase, 2, c);
    };

    // Box must be set before any pane is drawn: DrawBox3D reads the x ends of its outer frame from
    // Box[0].
    Box[0] = box;
    Box[1] = lower;
    makeHorizon(0);
    drawPane(box);
    for (int p = 0; p < 2; ++p) {
        const BoxGeometry& b = Box[p];
        // The pane fields describe the floor, not the walls: top is the back edge, bottom the
        // front edge, and the shift is the x distance from front to back, negative when the back
        // lies to the left.
        PaneTop[p] = b.YBackBase;
        PaneBottom[p] = b.YFrontBase;
        if (timeAcross) {
            PaneLeft[p] = b.XFrontLeft;
            PaneRight[p] = b.XFrontRight;
            PaneShift[p] = b.XBackLeft - b.XFrontLeft;
        } else {
            PaneLeft[p] = XFrontStart;
            PaneRight[p] = XFrontEnd;
            PaneShift[p] = XBackStart - XFrontStart;
        }
    }
    labels(box, 0);
    if (both) {
        makeHorizon(1);
        drawPane(lower);
        labels(lower, 1);
    }

    if (timeAcross)
        DrawLevelAxis(dc, box.XBackLeft, box.XBackRight, box.YBackTop, box.YBackBase, lower.YBackTop, lower.YBackBase,
                      0);
    else
        DrawLevelAxis(dc, box.XFrontLeft, box.XFrontRight, box.YFrontTop, box.YFrontBase, lower.YFrontTop,
                      lower.YFrontBase, 0);

    unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
    if (both) {
        dc->TextOut(2 * cw, box.YBackTop, "Channel1");
        dc->TextOut(2 * cw, lower.YBackTop, "Channel2");
    } else {
        dc->TextOut(2 * cw, box.YBackTop, Channel1Shown ? "Channel1" : "Channel2");
    }
    dc->SetTextAlign(oldAlign);

    // The depth is shared out among the lines, with 1 standing in for a count of 0. A floor from y
    // 220 at the front to 46 at the back with 10 lines gives a dStepY of -17.4; the steps keep
    // their fractions.
    const int n = nLineCount > 0 ? nLineCount : 1;
    dStepX = double(box.XBackLeft - box.XFrontLeft) / n;
    dStepY = double(box.YBackBase - box.YFrontBase) / n;
    dCarryX = dCarryY = 0;
    return 1;
}

// In x, a and b are the left ends of back and front, c and d the right ends; in y, e and f are the
// top and base of the back, g and h those of the front.
void CDraw3DWave::DrawBox3D(CDC* dc, int a, int b, int c, int d, int e, int f, int g, int h, bool filled)
{
    CPen pen(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CPen* oldPen = dc->SelectObject(&pen);
    const bool back = dXFPar >= 0;
    if (filled) {
        CBrush face(DeviceColor(dc, BaseColor, 0xFFFFFF));
        CBrush* oldBrush = dc->SelectObject(&face);
        // Two of the six corners depend on the side the back leans to: the outline passes the
        // front's top right and the back's bottom left when it leans left, and the back's bottom
        // right and the front's top left otherwise.
        const POINT silhouette[6] = {{a, e}, {c, e}, back ? POINT{d, g} : POINT{c, f}, {d, h}, {b, h},
                                     back ? POINT{a, f} : POINT{b, g}};
        dc->Polygon(silhouette, 6);
        // The old brush goes back before the local one is destroyed, since a GDI object must not
        // be deleted while selected. The pen below follows the same rule.
        dc->SelectObject(oldBrush);
    }
    // One stroke down the back's left upright and around the floor, ending where the floor began;
    // the back's right upright is drawn separately.
    const POINT edges[6] = {{a, e}, {a, f}, {c, f}, {d, h}, {b, h}, {a, f}};
    dc->Polyline(edges, 6);
    Line(dc, c, e, c, f);
    if (!filled || n3DDirection == 0) {
        Line(dc, b, g, b, h);
        Line(dc, d, g, d, h);
    }
    if (filled && n3DDirection == 1) {
        // The frame of the whole box, the label strip included.
        CBrush* oldBrush = dc->SelectObject(CBrush::Stock(NULL_BRUSH));
        const BoxGeometry& box = Box[0];
        if (back)
            dc->Rectangle(box.XBackLeft, e, box.XFrontRight, h);
        else
            dc->Rectangle(box.XFrontLeft, e, box.XBackRight, h);
        dc->SelectObject(oldBrush);
    }
    dc->SelectObject(oldPen);
}

// Labels the shown frequency range of a channel along any segment, slanted ones included. Style 0
// puts the text left of the segment, 1 right of it, and other values below it.
void CDraw3DWave::DrawFreqAxisAlong(CDC* dc, int x1, int y1, int x2, int y2, int style, int channel)
{
    if ((x1 == x2 && y1 == y2) || channel < 0 || channel > 1)
        return;
    const int cw = CharWidth, ch = CharHeight;
    double u0, u1;
    const bool octave = Spector != 0;
    if (octave) {
        u0 = BinToAxis(IndexStart[channel], 0);
        u1 = BinToAxis(IndexEnd[channel], 0);
    } else if (FFTMemFlag == 0) {
        u0 = BinToHz(IndexStart[channel]);
        u1 = BinToHz(IndexEnd[channel]);
    } else {
        u0 = BinToAxis(IndexStart[channel], 1);
        u1 = BinToAxis(IndexEnd[channel], 1);
    }
    // A range of a single point is widened, as the projection below divides by u1 - u0.
    if (u0 == u1) {
        u0 -= 1;
        u1 += 1;
    }
    auto at = [&](double u, int& X, int& Y) {
        // Linear along the segment: for x from 100 to 500 and a range of 0 to 20000, the value
        // 5000 lands at x = 200.
        X = Round(x1 + (u - u0) * (x2 - x1) / (u1 - u0));
        Y = Round(y1 + (u - u0) * (y2 - y1) / (u1 - u0));
    };
    CPen pen(PS_SOLID, 1, DeviceColor(dc, FrameColor, 0x000000));
    CPen* oldPen = dc->SelectObject(&pen);
    const unsigned align = style == 0 ? (TA_RIGHT | TA_TOP) : style == 1 ? (TA_LEFT | TA_TOP) : (TA_CENTER | TA_TOP);
    unsigned oldAlign = dc->SetTextAlign(align);
    bool any = false;
    RECT last;
    auto label = [&](double u, const std::string& text) {
        int X, Y;
        at(u, X, Y);
        // The text size is estimated, one character wider than the text. Only the last label drawn
        // is compared, so a skipped one does not block its successors; on a slanted axis a clear
        // difference in y is enough.
        const RECT box{X, Y, X + (CharCount(text) + 1) * cw, Y + ch};
        if (any && Overlap(box, last))
            return;
        any = true;
        last = box;
        switch (style) {
        case 0:
            dc->TextOut(X - cw, Y, text);
            Line(dc, X, Y, X - cw / 2, Y);
            break;
        case 1:
            dc->TextOut(X + cw, Y - cw, text);
            Line(dc, X, Y, X + cw / 2, Y);
            break;
        default:
            dc->TextOut(X, Y + 3, text);
            Line(dc, X, Y, X, Y + 3);
            break;
        }
    };

    if (octave) {
        // Wide ranges get a coarser table: with Spector 3 a span of 15 keeps kind 3, 50 takes 2
        // and 90 takes 1. Spector 2 takes 2 below 81 and 1 from there on.
        const int span = static_cast<int>(u1 - u0);
        int kind = Spector;
        if (Spector == 2 || (Spector == 3 && span > 20))
            kind = span < 81 ? 2 : 1;
        // Past the table's last centre the lookup answers a default that may lie below the walk,
        // which ends it.
        double m = u0;
        for (int k = 0; k < kMaxLabels; ++k) {
            const double next = BandBoundaryNote(m, kind, 0);
            if (!(next > m) || next >= u1)
                break;
            m = next;
            if (m > u0)
                label(m, LabelFormat(" %.1lf ", NoteToHz(m)));
        }
    } else {
        double step, first;
        GetTickStep(u1, u0, step, first);
        for (int k = 0; k < kMaxLabels && step > 0; ++k) {
            // Computed from k each time, so rounding errors do not add up over the walk. The
            // negated test below also stops on NaN.
            const double t = first + k * step;
            if (!(t < u1))
                break;
            std::string text;
            // The label goes to the position the formatter returns, which may differ from t, so it
            // is checked against the range again.
            const double p = FormatFreqLabel(t, text, 0, 0);
            if (u0 <= p && p <= u1)
                label(p, text);
        }
    }

    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    const bool hz = FFTMemFlag < 2;
    const int k = hz ? 7 : 4;
    const char* caption = hz ? "Hz" : "scale";
    switch (style) {
    case 0: dc->TextOut(mx - k * cw, my + ch, caption); break;
    case 1: dc->TextOut(mx + k * cw, my + ch, caption); break;
    default: dc->TextOut(mx + k * cw, my + ch + 3, caption); break;
    }
    dc->SetTextAlign(oldAlign);
    dc->SelectObject(oldPen);
}

void CDraw3DWave::UpdateMarkerScale3D()
{
    if (!SoundLoaded())
        return;
    // Lines times bytes a line, divided by the bytes of a frame: 100 lines of 17640 bytes at 4
    // bytes a frame cover 441000 frames. Widening before the product keeps it from overflowing an
    // int.
    int64_t frames = static_cast<int64_t>(nLineCount) * nLineStep / BlockAlign();
    if (frames == 0)
        frames = 1;
    for (int p = 0; p < 2; ++p) {
        // With frequency across, time runs into the depth, so XOffset and XScale then hold y
        // pixels despite their names.
        if (n3DDirection == 1) {
            XOffset[p] = PaneTop[p];
            XScale[p] = double(PaneBottom[p] - PaneTop[p]) / frames;
        } else {
            XOffset[p] = PaneLeft[p];
            XScale[p] = double(PaneRight[p] - PaneLeft[p]) / frames;
        }
    }
}

// Draws each marker of channel c as a line over the floor and a post as high as the back wall,
// with its number at the top. The parameters top and bottom serve only the time-across picture.
void CDraw3DWave::DrawMarkers3D(CDC* dc, int c, int top, int bottom)
{
    if (!dc || c < 0 || c > 1)
        return;
    CPen pen(PS_SOLID, 1, kMarkerColor);
    CPen* oldPen = dc->SelectObject(&pen);
    LOGFONTW lf;
    CPexamonAppBase::ScaleLogFont(lf, dc, ScaleFont.LogFont);
    CFont font;
    // If the font cannot be made, the context keeps its own, and the null oldFont skips the
    // restore at the end.
    CFont* oldFont = font.CreateFontIndirect(&lf) ? dc->SelectObject(&font) : nullptr;
    COLORREF oldText = dc->SetTextColor(ScaleFont.TextColor);
    unsigned oldAlign = dc->SetTextAlign(TA_CENTER | TA_BOTTOM);
    int oldMode = dc->SetBkMode(OPAQUE);
    COLORREF oldBk = dc->SetBkColor(AppColor);

    const int h = Box[0].YBackBase - Box[0].YBackTop;
    // The count is held to the table's size, so the loop cannot index past its slots.
    const int count = std::clamp<int>(MarkerTable.Count[c], 0, MarkerTableRecord::kSlots);
    for (int i = 0; i < count; ++i) {
        const int at = SampleToX(MarkerTable.Position[c][i], c, 0);
        if (at == -1)
            continue;
        // The number is the marker's index in the table, from 0, so it changes when sorting moves
        // the marker.
        const std::string text = LabelFormat("%d", i);
        if (n3DDirection == 1) {
            // Here the marker position is a y: the line crosses the floor at that depth, and the
            // post stands at its right end when the back lies to the left, else at its left end.
            const int xl = ObliqueEdgeX(at, c);
            Line(dc, xl, at, xl + PaneRight[c] - PaneLeft[c], at);
            const int xt = (PaneShift[c] < 0 ? xl + PaneRight[c] - PaneLeft[c] : xl) + 3;
            Line(dc, xt, at, xt, at - h);
            dc->TextOut(xt, at - h, text);
        } else {
            const int shift = PaneShift[c];
            // From the front edge along the slope to the back edge, then up the back wall.
            const POINT path[3] = {{at, bottom}, {at + shift, top}, {at + shift, top - h}};
            dc->Polyline(path, 3);
            dc->TextOut(at + shift + 3, top - h, text);
        }
    }
    dc->SetBkColor(oldBk);
    dc->SetBkMode(oldMode);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldText);
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SelectObject(oldPen);
}

// Slides a floor point along the slope to the front edge and returns the x there. With a top of
// 50, a bottom of 250 and a shift of -100, g is 2 and the point (150, 150) gives (250 - (150 -
// 300)) / 2 = 200. A bad pane or a floor without depth gives 1, which cannot be told from a real
// x.
int CDraw3DWave::ProjectToBaseX(int x, int y, int pane)
{
    if (pane < 0 || pane > 1)
        return 1;
    // A shift of 0 would divide by zero; taking 1 moves the result by less than a pixel for points
    // inside the floor.
    const int shift = PaneShift[pane] != 0 ? PaneShift[pane] : 1;
    const double g = double(PaneTop[pane] - PaneBottom[pane]) / shift;
    if (g == 0)
        return 1;
    const double v = (PaneBottom[pane] - (y - g * x)) / g;
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Finds the pane whose floor holds the point; points exactly on an edge miss. The outputs are
// written only on a return of 1.
int CDraw3DWave::HitTest3DPane(int x, int y, int& channel, int& baseX)
{
    const bool both = Channel1Shown && Channel2Shown;
    for (int p = 0; p < (both ? 2 : 1); ++p) {
        if (!(PaneTop[p] < y && y < PaneBottom[p]))
            continue;
        const int bx = ProjectToBaseX(x, y, p);
        if (!(PaneLeft[p] < bx && bx < PaneRight[p]))
            continue;
        // With one channel shown only pane 0 is tried, so the channel comes from the shown flags
        // and not from the pane index.
        channel = both ? p : (Channel1Shown ? 0 : 1);
        baseX = bx;
        return 1;
    }
    return 0;
}
