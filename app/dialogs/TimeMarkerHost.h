#pragma once
// What the time-marker dialog needs of the view that owns it: the graph object with its marker
// table, the graph's marker operations, an immediate redraw, and the main window.
#include <cstdint>

class CDraw3DWave;

class TimeMarkerHost {
public:
    virtual ~TimeMarkerHost() = default;
    virtual CDraw3DWave& Graph() = 0;
    // CDraw3DWave::SortMarkers: markers in use first, recounted, by position.
    virtual void SortMarkers() = 0;
    // CDrawWave::CenterOnSample: the play position puts the sample in the middle of the pane.
    virtual void CenterOnSample(int channel, int64_t sample) = 0;
    // The view draws itself into its window at once.
    virtual void RedrawNow() = 0;
    virtual void ActivateMainWindow() = 0;
    // The dialog's window is going (close button, close box, Esc).
    virtual void DialogClosed() = 0;
};
