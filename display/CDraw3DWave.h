#pragma once
// The most-derived layer of the graph object, held by the view: the paint dispatch, the 3-D
// spectrum and the time-frequency chart, the mouse handling of markers and of the 3-D view,
// blank detection and the display-refresh thread.
#include <atomic>
#include <memory>
#include <thread>

#include "display/CDrawWavelet.h"
#include "sound/WaveSource.h"

class JobProgress;

class CDraw3DWave : public CDrawWavelet {
public:
    CDraw3DWave();
    ~CDraw3DWave();

    int GetLineCount();
    void StopDrawThread();

    // The paint dispatch and what the history displays share (CDraw3DWavePaint.cpp).
    void Paint(CDC* dc);
    void GetLevelRange(double& max, double& min, bool current);
    double GetElapsedSeconds();
    void DrawMarkerOverlay(CDC* dc);
    int HitTestPane(int x, int y, int& channel);
    void DrawSegment(CDC* dc, int x1, int y1, int x2, int y2);

    // The history displays.
    void Draw3DFreq(CDC* dc);
    void Draw3DTime(CDC* dc);
    void DrawTimeFreqChart(CDC* dc);
    void DrawMarkers3D(CDC* dc, int c, int top, int bottom);

    // Blank detection (CDraw3DWaveBlanks.cpp): a marker where a channel has stayed at or below
    // levelDb for more than timeMs. 0 when the file cannot be opened, else 1, also after a cancel
    // (the markers found so far are kept).
    static constexpr int kBlankBlockBytes = 9600000;
    int DetectBlanks(const WaveSource& source, int levelDb, int timeMs, JobProgress* progress);

    // The display-refresh thread.
    std::atomic<int> DrawThreadStop{0};
    std::unique_ptr<std::thread> DrawThread;

    int nLineCount = 0;

    // The level range of the history pictures.
    double dHistoryMax = -200.0;
    double dHistoryMin = 200.0;
    double dFrozenMax = 0.0;
    double dFrozenMin = 0.0;

    // Per pane the highest y drawn so far at each x of the 3-D picture.
    int* pHorizon[2] = {nullptr, nullptr};

    // Set whenever a history picture must start afresh; cleared by its drawer.
    int bRelayout3D = 1;
    int bRelayoutChart = 1;

    // Rotation of the 3-D picture with the right button.
    int RotateActive = 0;
    int RotateStart[2] = {};
    double RotateSavedX = 0.0;
    double RotateSavedY = 0.0;
};
