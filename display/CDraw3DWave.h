#pragma once
// The most-derived layer of the graph object, held by the view: the paint dispatch, the 3-D
// spectrum and the time-frequency chart, the mouse handling of markers and of the 3-D view,
// blank detection and the display-refresh thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "display/CDrawWavelet.h"
#include "display/GraphViewHost.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/GdiTypes.h"
#include "sound/WaveSource.h"

class JobProgress;

namespace platform {
class CPen;
}
using platform::CPen;

class CDraw3DWave : public CDrawWavelet {
public:
    CDraw3DWave();
    ~CDraw3DWave();

    int GetLineCount();

    // The paint dispatch and what the history displays share (CDraw3DWavePaint.cpp).
    void Paint(CDC* dc);
    // The scale font as Paint last made it, and from what: made again only when that changes.
    std::unique_ptr<platform::CFont> PaintFont;
    LOGFONTW PaintFontFrom;
    void GetLevelRange(double& max, double& min, bool current);
    double GetElapsedSeconds();
    void DrawMarkerOverlay(CDC* dc);
    int HitTestPane(int x, int y, int& channel);
    void DrawSegment(CDC* dc, int x1, int y1, int x2, int y2);

    // The 3-D box, its projection, labels and markers (CDraw3DWaveBox.cpp).
    int Layout3D(CDC* dc);
    int LayoutBoxX(int& xBackLeft, int& xFrontLeft, int& xBackRight, int& xFrontRight);
    int LayoutPaneY(int& yBackTop, int& yBackBase, int& yFrontTop, int& yFrontBase, int part);
    void DrawBox3D(CDC* dc, int a, int b, int c, int d, int yBackTop, int yBackBase, int yFrontTop, int yFrontBase,
                   bool filled);
    void DrawFreqAxisAlong(CDC* dc, int x1, int y1, int x2, int y2, int style, int channel);
    void DrawMarkers3D(CDC* dc, int c, int top, int bottom);
    void UpdateMarkerScale3D();
    int HitTest3DPane(int x, int y, int& channel, int& baseX);
    int ProjectToBaseX(int x, int y, int pane);

    // The 3-D lines: x = frequency with its live scroll and hidden lines from the file
    // (CDraw3DWaveLines.cpp), x = time (CDraw3DWaveTimeLines.cpp).
    void Draw3DFreq(CDC* dc);
    void ScrollLive3D(CDC* dc, double max, double min);
    void DrawFileLine3D(CDC* dc, double max, double min);
    void DrawLine3D(CDC* dc, const float* values, double max, double min, int xL, int yTop, int xR, int yBottom,
                    bool file, int pane, int channel);
    void DrawBinLineHidden(CDC* dc, const float* values, double sx, double ox, double sy, double oy, int xL, int yTop,
                           int xR, int yB, int pane, int channel);
    void DrawBandLineHidden(CDC* dc, const float* values, double sx, double ox, double sy, double oy, int xL,
                            int yTop, int xR, int yB, int pane, int channel);
    void DrawHiddenSegment(CDC* dc, int x1, int y1, int x2, int y2, int pane);
    void Draw3DTime(CDC* dc);
    void DrawTimeLine3D(CDC* dc, double max, double min);
    void GetTimeLinePlacement(int n, int pane, int& xs, int& xe);
    void DrawTimeCurve3D(CDC* dc, const float* values, double max, double min, int pane, int channel, int xs, int xe);
    void DrawBinCurveOblique(CDC* dc, const float* values, double max, double min, int pane, int channel, int xs,
                             int xe);
    void DrawBandRidges3D(CDC* dc, const float* values, double max, double min, int pane, int channel, int xs,
                          int xe);
    // The level range steps of the history pictures: the one every block begins with (follow and
    // relayoutPending are the picture's range-follow and relayout flags), the reset of a fresh
    // picture and the renewal of a full one.
    void FollowLevelRange(double& max, double& min, int lineCount, int follow, int relayoutPending);
    void StartHistoryRange(double& max, double& min);
    void RenewHistoryRange(double& max, double& min);
    // The x shift of a time label of the frequency-across picture: the slope of the stack over
    // one text height.
    int TimeLabelShift() const;
    // The pen of the colour range (3DColorFlag2) for a bin: true while in SpecColor1.
    void SwitchColourRange(CDC* dc, int bin, bool& inRange, CPen& normal, CPen& coloured);

    // The time-frequency chart (CDraw3DWaveChart.cpp).
    void DrawTimeFreqChart(CDC* dc);
    int LayoutChart(CDC* dc, double max, double min);
    void DrawChartColumn(CDC* dc, double max, double min);
    // The time label of a column ending at xe, when the label before it leaves room.
    void PlaceChartTimeLabel(CDC* dc, int xe, const std::string& label);
    // The time axis under a scrolling chart, drawn again whole as a fresh layout of the columns
    // shown would draw it.
    void DrawChartTimeAxis(CDC* dc);
    void AdvanceChartColumn(CDC* dc, int n, int pane, int& xs, int& xe);
    void FillChartColumn(CDC* dc, const float* values, int xs, int top, int xe, int bottom, double max, double min,
                         int pane, int channel);
    void FillBinColumn(CDC* dc, const float* values, int xs, int top, int xe, int bottom, double max, double min,
                       int channel);
    void FillBandColumn(CDC* dc, const float* values, int xs, int top, int xe, int bottom, double max, double min,
                        int channel);
    void FillValueCell(CDC* dc, int left, int top, int right, int bottom, double v, double max, double min);
    void DrawColorScale(CDC* dc, int top, int bottom, double max, double min, bool withBar);
    static COLORREF ValueToColor(double v, double max, double min);
    void UpdateMarkerScaleChart();

    // The band edge above (direction 1) or below (-1) a note coordinate in the table of kind, or
    // +/- infinity when the table has none there: a band walk over any range ends.
    double NextBandEdge(double note, int kind, int direction) const;

    // Blank detection (CDraw3DWaveBlanks.cpp): a marker where a channel has stayed at or below
    // levelDb for more than timeMs. 0 when the file cannot be opened, else 1, also after a cancel
    // (the markers found so far are kept).
    static constexpr int kBlankBlockBytes = 9600000;
    int DetectBlanks(const WaveSource& source, int levelDb, int timeMs, JobProgress* progress);
    // DetectBlanks over the source inside the view's progress runner; the runner's result.
    int AutoDetectBlanks(const WaveSource& source, int levelDb, int timeMs, GraphViewHost* view);

    // The marker table's order and the markers the mouse adds (CDraw3DWaveMarkers.cpp).
    void SortMarkers();
    void SwapMarkers(int channel, int i, int j);
    int AddMarkerAt(POINT point);
    // The channel whose pane holds a point and the point's coordinate along the time axis.
    int TimeAxisHit(POINT point, int& channel, int& coordinate);

    // The mouse: markers added, dragged and deleted, the spectrum cursor and the rotation of the
    // 3-D picture (CDraw3DWaveMouse.cpp). The view calls these with its window device context.
    void LButtonDown(CDC* dc, unsigned flags, POINT point, GraphViewHost* view);
    void LButtonUp(CDC* dc, unsigned flags, POINT point, GraphViewHost* view);
    void MouseMove(CDC* dc, unsigned flags, POINT point, GraphViewHost* view);
    void RButtonDown(CDC* dc, unsigned flags, POINT point, GraphViewHost* view);
    void RButtonUp(CDC* dc, unsigned flags, POINT point, GraphViewHost* view);
    // The view lost the mouse capture while the picture was being rotated.
    void CaptureLost(GraphViewHost* view);
    void HoverMarker2D(CDC* dc, POINT point, GraphViewHost* view);
    void HoverMarkerChart(CDC* dc, POINT point, GraphViewHost* view);
    void HoverMarker3D(CDC* dc, POINT point, GraphViewHost* view);
    void TrackSpectrumCursor(CDC* dc, POINT point);
    void Rotate3D(CDC* dc, POINT point, int flag);
    void DrawRotationFrame(CDC* dc);

    // The display-refresh thread (CDraw3DWaveThread.cpp): every DrawTickMs one tick of DrawTick
    // (the view puts the application's UpdateDisplay there). Started and stopped on the
    // user-interface thread, which holds no drawing lock meanwhile. A stop ends the sleep between
    // two ticks at once (it waits only for a tick under way); a wake, given when the sound has
    // just started, has the next tick come now.
    int StartDrawThread();
    void StopDrawThread();
    void WakeDrawThread();
    static int DrawThreadProc(CDraw3DWave* graph);
    int DrawThreadLoop();
    int (*DrawTick)() = nullptr;
    static constexpr int kDrawTickMs = 10;
    int DrawTickMs = kDrawTickMs;
    std::atomic<int> DrawThreadStop{0};
    std::unique_ptr<std::thread> DrawThread;
    std::mutex DrawThreadMutex;
    std::condition_variable DrawThreadWakes;
    bool DrawThreadWoken = false;   // under DrawThreadMutex

    int nLineCount = 0;

    // The level range of the history pictures.
    double dHistoryMax = -200.0;
    double dHistoryMin = 200.0;
    double dFrozenMax = 0.0;
    double dFrozenMin = 0.0;

    // The floor parallelogram and walls of one 3-D pane.
    struct BoxGeometry {
        int XBackLeft = 0;
        int XFrontLeft = 0;
        int XBackRight = 0;
        int XFrontRight = 0;
        int YBackTop = 0;
        int YBackBase = 0;
        int YFrontTop = 0;
        int YFrontBase = 0;
    };
    // Band points of one line kept per pane: room for every band of the finest table.
    static constexpr int kBandStore = OctaveBandTable::kCapacity;

    BoxGeometry Box[2];
    int XFrontStart = 0;
    int XFrontEnd = 0;
    int XBackStart = 0;
    int XBackEnd = 0;

    // Per pane the highest y drawn so far at each x of the 3-D picture, HorizonSize entries.
    int* pHorizon[2] = {nullptr, nullptr};
    int HorizonSize[2] = {};

    int nRangeFollow3D = 0;
    int nRangeFollowChart = 0;
    int nLineStep = 0;
    double dStepX = 0.0;
    double dStepY = 0.0;
    double dCarryX = 0.0;
    double dCarryY = 0.0;
    double dLabelRun = 0.0;
    int nLabelGuardX = 0;
    // The time labels of the chart's columns shown, oldest first: one a column drawn since the
    // last layout, at most n3DMapTime.
    std::deque<std::string> ChartColumnTimes;
    int bPrevLine[2] = {};
    int bHasColumn[2] = {};
    int PrevBandX[2][kBandStore] = {};
    int PrevBandY[2][kBandStore] = {};

    // Set whenever a history picture must start afresh; cleared by its drawer.
    int bRelayout3D = 1;
    int bRelayoutChart = 1;

    // Rotation of the 3-D picture with the right button.
    int RotateActive = 0;
    int RotateStart[2] = {};
    double RotateSavedX = 0.0;
    double RotateSavedY = 0.0;
};
