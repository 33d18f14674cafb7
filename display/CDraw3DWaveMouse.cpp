// The graph object's side of the mouse: markers added with a click, moved by dragging and deleted
// with the right button in the waveform, wavelet, 3-D and chart displays of a file; the spectrum
// cursor; the rotation of the 3-D picture with the right button. Everything here changes the
// graph object and draws under the drawing lock, so it falls between two live blocks.
#include <algorithm>
#include <mutex>

#include "display/CDraw3DWave.h"
#include "platform/gdi/CDC.h"
#include "appbase/CPexamonAppBase.h"

namespace {

constexpr int kMarkerCursor = 154;
constexpr int kRotateCursor = 149;
constexpr int kArrowCursor = 0;
// A marker is under the mouse within this many pixels of its line.
constexpr int kMarkerReach = 3;
// Pixels of mouse travel for a change of 1 in a projection factor.
constexpr double kRotationTravel = 500.0;

bool MarkerMode(int mode)
{
    return mode == 0 || mode == 2 || mode == 3 || mode == 4;
}

} // namespace

void CDraw3DWave::MouseMove(CDC* dc, unsigned, POINT point, GraphViewHost* view)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    if (DisplayMode == 3 && RotateActive)
        Rotate3D(dc, point, 1);
    else if (DisplayMode == 1)
        TrackSpectrumCursor(dc, point);
    else if (((DisplayMode == 0 && n2ChMethod != 4) || DisplayMode == 2) && CursorState == 2)
        HoverMarker2D(dc, point, view);
    else if (DisplayMode == 4 && CursorState == 2)
        HoverMarkerChart(dc, point, view);
    else if (DisplayMode == 3 && CursorState == 2)
        HoverMarker3D(dc, point, view);
}

void CDraw3DWave::HoverMarker2D(CDC* dc, POINT point, GraphViewHost* view)
{
    int c, at;
    if (!TimeAxisHit(point, c, at))
        return;
    CursorChannel = c;
    const int64_t sample = XToSample(at, c);
    bool found = false;
    if (MarkerDragState != 2) {
        const int useBlock = DisplayMode == 0 || DisplayMode == 2;
        const int count = std::clamp<int>(MarkerTable.Count[c], 0, MarkerTableRecord::kSlots);
        for (int i = 0; i < count && !found; ++i) {
            const int x = SampleToX(MarkerTable.Position[c][i], c, useBlock);
            if (x != -1 && x - kMarkerReach < at && at < x + kMarkerReach) {
                SelChannel = c;
                SelIndex[c] = i;
                found = true;
            }
        }
    }
    if (found || MarkerDragState == 2) {
        if (view)
            view->SetMouseCursor(kMarkerCursor);
        if (MarkerDragState == 0)
            MarkerDragState = 1;
    } else if (MarkerDragState == 1) {
        MarkerDragState = 0;
    }
    CursorIndex = FrameToBlockIndex(sample);
    if (dc)
        DrawCursor(dc, 1);
}

void CDraw3DWave::HoverMarkerChart(CDC* dc, POINT point, GraphViewHost* view)
{
    HoverMarker2D(dc, point, view);
}

void CDraw3DWave::HoverMarker3D(CDC* dc, POINT point, GraphViewHost* view)
{
    // The hit test and the time-axis coordinate follow the display mode.
    HoverMarker2D(dc, point, view);
}

void CDraw3DWave::TrackSpectrumCursor(CDC* dc, POINT point)
{
    int c;
    if (!HitTestPane(point.x, point.y, c))
        return;
    CursorChannel = c;
    const double axis = XScale[c] == 0 ? 1.0 : (point.x - XOffset[c]) / XScale[c];
    double hz, bin;
    AxisToBinHz(axis, hz, bin);
    CursorIndex = static_cast<int64_t>(std::clamp(bin + 0.5, -1.0, double(kBufferFrames)));
    CursorFreq = static_cast<float>(hz);
    // Over octave bars the cursor takes the band under the pointer: its centre is the frequency
    // read out, and it finds its bar again in any picture.
    OctaveBar band{};
    if (OctaveCursor() && OctaveBarAt(c == 1 ? ChannelBuf2 : ChannelBuf1, c, point.x, 0.0, band))
        CursorFreq = static_cast<float>(NoteToHz(band.centre));
    if (dc)
        DrawCursor(dc, 1);
}

void CDraw3DWave::LButtonDown(CDC* dc, unsigned, POINT, GraphViewHost* view)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    if (!MarkerMode(DisplayMode) || MarkerDragState != 1)
        return;
    const int c = SelChannel == 1 ? 1 : 0;
    const int i = std::clamp(SelIndex[c], 0, MarkerTableRecord::kSlots - 1);
    // The marker leaves the table while it is dragged.
    MarkerDragState = 2;
    MarkerTable.InUse[c][i] = 0;
    SortMarkers();
    CursorDrawn = 0;
    if ((DisplayMode == 0 || DisplayMode == 2) && view)
        view->RedrawNow(dc);
}

void CDraw3DWave::LButtonUp(CDC* dc, unsigned, POINT point, GraphViewHost* view)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    if (!MarkerMode(DisplayMode) || CursorState != 2 || !AddMarkerAt(point))
        return;
    CursorDrawn = 0;
    if (MarkerDragState == 2 || DisplayMode == 0 || DisplayMode == 2) {
        if (view)
            view->RedrawNow(dc);
    } else if (dc) {
        DrawMarkerOverlay(dc);
    }
    SaveMarkers();
    if (view)
        view->MarkersChanged();
    MarkerDragState = 0;
}

void CDraw3DWave::RButtonDown(CDC* dc, unsigned, POINT point, GraphViewHost* view)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    if (DisplayMode != 3 || MarkerDragState != 0)
        return;
    Rotate3D(dc, point, 0);
    RotateActive = 1;
    if (view) {
        view->CaptureMouse();
        view->SetMouseCursor(kRotateCursor);
    }
}

void CDraw3DWave::RButtonUp(CDC* dc, unsigned, POINT point, GraphViewHost* view)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    if (MarkerMode(DisplayMode) && CursorState == 2 && MarkerDragState == 1) {
        const int c = SelChannel == 1 ? 1 : 0;
        const int i = std::clamp(SelIndex[c], 0, MarkerTableRecord::kSlots - 1);
        MarkerDragState = 0;
        MarkerTable.InUse[c][i] = 0;
        CursorDrawn = 0;
        SortMarkers();
        if (view)
            view->RedrawNow(dc);
        SaveMarkers();
        if (view)
            view->MarkersChanged();
    }
    if (DisplayMode == 3 && RotateActive) {
        Rotate3D(dc, point, 2);
        RotateActive = 0;
        bRelayout3D = 1;
        if (view) {
            view->ReleaseMouse();
            view->InvalidateAll();
            view->SetMouseCursor(kArrowCursor);
        }
    }
}

void CDraw3DWave::CaptureLost(GraphViewHost* view)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    if (!RotateActive)
        return;
    // The rotation ends where the mouse last was; the outline on the window goes with the redraw.
    RotateActive = 0;
    bRelayout3D = 1;
    if (view) {
        view->InvalidateAll();
        view->SetMouseCursor(kArrowCursor);
    }
}

void CDraw3DWave::Rotate3D(CDC* dc, POINT point, int flag)
{
    if (!dc)
        return;
    // Drawn inverted, each outline takes the previous one away.
    const int oldRop = dc->SetROP2(R2_NOT);
    DrawRotationFrame(dc);
    if (flag == 0) {
        RotateStart[0] = point.x;
        RotateStart[1] = point.y;
        RotateSavedX = dXFPar;
        RotateSavedY = dYFPar;
        dc->SetROP2(oldRop);
        return;
    }
    dXFPar = std::clamp(RotateSavedX - (point.x - RotateStart[0]) / kRotationTravel, n3DDirection == 0 ? 0.0 : -1.0,
                        1.0);
    dYFPar = std::clamp(RotateSavedY + (point.y - RotateStart[1]) / kRotationTravel, 0.0, 1.0);
    DrawRotationFrame(dc);
    dc->SetROP2(oldRop);
}

void CDraw3DWave::DrawRotationFrame(CDC* dc)
{
    int xBackLeft, xFrontLeft, xBackRight, xFrontRight;
    if (!LayoutBoxX(xBackLeft, xFrontLeft, xBackRight, xFrontRight))
        return;
    const bool both = Channel1Shown && Channel2Shown;
    for (int part : {both ? 1 : 0, both ? 2 : -1}) {
        int yBackTop, yBackBase, yFrontTop, yFrontBase;
        if (part < 0 || !LayoutPaneY(yBackTop, yBackBase, yFrontTop, yFrontBase, part))
            continue;
        if (n3DDirection == 0)
            DrawBox3D(dc, xBackLeft, xFrontLeft, xBackRight, xFrontRight, yBackTop, yBackBase, yFrontTop, yFrontBase,
                      false);
        else
            DrawBox3D(dc, XBackStart, XFrontStart, XBackEnd, XFrontEnd, yBackTop, yBackBase, yFrontTop, yFrontBase,
                      false);
    }
}
