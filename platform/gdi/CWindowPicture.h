#pragma once
// The picture a view shows: a persistent image of the client area that is the window's pixels.
// Any thread may draw into it through its device context while holding the drawing lock; a flush of
// that context asks, without waiting, for the window to be repainted, and the view's paint handler
// copies the picture to the screen under the same lock. The history displays scroll this picture
// and add to it, so it must outlive every single paint.
#include <atomic>
#include <functional>
#include <mutex>

#include <cairo.h>

#include "platform/gdi/CDC.h"

class wxDC;

namespace platform {

class CWindowPicture {
public:
    // requestRefresh must not block: it only queues a repaint (for example CallAfter(Refresh)).
    explicit CWindowPicture(std::function<void()> requestRefresh = {});
    ~CWindowPicture();
    CWindowPicture(const CWindowPicture&) = delete;
    CWindowPicture& operator=(const CWindowPicture&) = delete;

    // New client size; the pixels that still fit are kept, the rest is filled with fill.
    // The caller holds the drawing lock.
    void Resize(int width, int height, COLORREF fill);
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    CDC* GetDC() { return &m_dc; }
    cairo_surface_t* Surface() const { return m_surface; }

    // For the paint handler: copies the picture onto dc (or a cairo context) under lock.
    void Paint(wxDC& dc, std::recursive_mutex& lock);
    void Paint(cairo_t* cr, std::recursive_mutex& lock);

    // The box around what was drawn on the picture since the last call (all of it after a resize),
    // empty when nothing was: what the screen lacks of the picture, as far as drawing goes (an
    // exposed window needs its own part besides). The caller holds the drawing lock.
    RECT TakeChangedRect();

    // True once a flush has asked for a repaint that has not been painted yet.
    bool RefreshPending() const { return m_pending.load(); }

private:
    void OnFlush();

    std::function<void()> m_requestRefresh;
    std::atomic<bool> m_pending{false};
    cairo_surface_t* m_surface = nullptr;
    int m_width = 0, m_height = 0;
    CDC m_dc;
};

} // namespace platform

using platform::CWindowPicture;
