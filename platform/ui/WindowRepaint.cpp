/*
 * Marks a list of boxes for repaint, under GTK 3 as one cairo region handed to GDK in a single
 * call. Where a toolkit call is missing, the window has no m_wxwindow or its layout runs right to
 * left, each box goes through RefreshRect instead.
 */
#include "platform/ui/WindowRepaint.h"

#include <cairo.h>
#include <wx/window.h>

#include "platform/ui/ToolkitCall.h"

namespace platform {

namespace {

// The toolkit's calls (ToolkitCall.h).
using InvalidateRegion = void (*)(void* window, const cairo_region_t* region, int children);
using IsMapped = int (*)(void* widget);
using WindowOf = void* (*)(void* widget);

} // namespace

void RefreshBoxes(wxWindow* window, const std::vector<wxRect>& boxes)
{
    if (!window || boxes.empty())
        return;
#ifdef __WXGTK3__
    static const auto invalidate = FindToolkitCall<InvalidateRegion>("gdk_window_invalidate_region");
    static const auto mapped = FindToolkitCall<IsMapped>("gtk_widget_get_mapped");
    static const auto windowOf = FindToolkitCall<WindowOf>("gtk_widget_get_window");
    if (invalidate && mapped && windowOf && window->m_wxwindow &&
        window->GetLayoutDirection() != wxLayout_RightToLeft) {
        // What the framework's refresh of one box does, for all of them in one region.
        if (!mapped(window->m_wxwindow))
            return;
        void* drawing = windowOf(window->m_wxwindow);
        if (!drawing)
            return;
        // The boxes' coordinates go in as they stand, with no mirroring, which is why
        // right-to-left windows take the loop below.
        std::vector<cairo_rectangle_int_t> rects;
        rects.reserve(boxes.size());
        for (const wxRect& b : boxes)
            rects.push_back(cairo_rectangle_int_t{b.x, b.y, b.width, b.height});
        cairo_region_t* region = cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
        invalidate(drawing, region, 1);
        // GDK does not take over the region, so it is released here.
        cairo_region_destroy(region);
        return;
    }
#endif
    for (const wxRect& b : boxes)
        window->RefreshRect(b, false);
}

} // namespace platform
