#pragma once
// What the graph object's mouse handlers ask of the view they are called from. The view
// implements it; its own mouse handlers only forward to the graph object.
#include <functional>
#include <string>

namespace platform {
class CDC;
}
struct DocumentSound;
class JobProgress;

class GraphViewHost {
public:
    virtual ~GraphViewHost() = default;
    // Draws the whole view at once on dc (the view's OnDraw).
    virtual void RedrawNow(platform::CDC* dc) = 0;
    // Invalidates the whole view, erasing it.
    virtual void InvalidateAll() = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // A cursor of the program's resources (149 rotation, 154 marker), or 0 for the standard arrow.
    virtual void SetMouseCursor(int resource) = 0;
    // The marker table changed: the time-marker dialog refills its lists when it is shown.
    virtual void MarkersChanged() = 0;
    // The sound of the document the view shows, or null when it has none.
    virtual DocumentSound* ShownSound() = 0;
    // Runs the blank detection job over the file at path inside the progress runner; the
    // runner's result (1 done or cancelled, 0 failed).
    virtual int RunBlankJob(const std::string& path, const std::function<int(JobProgress*)>& job) = 0;
};
