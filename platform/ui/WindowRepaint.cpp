#include "platform/ui/WindowRepaint.h"

#include <dlfcn.h>

#include <cairo.h>
#include <wx/window.h>

namespace platform {

namespace {

// The toolkit's calls, found in the process (the framework loads the toolkit), so that no toolkit
// headers are needed here.
using InvalidateRegion = void (*)(void* window, const cairo_region_t* region, int children);
using IsMapped = int (*)(void* widget);
using WindowOf = void* (*)(void* widget);

template <class F>
F Find(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

void RefreshBoxes(wxWindow* window, const std::vector<wxRect>& boxes)
{
    if (!window || boxes.empty())
        return;
#ifdef __WXGTK3__
    static const auto invalidate = Find<InvalidateRegion>("gdk_window_invalidate_region");
    static const auto mapped = Find<IsMapped>("gtk_widget_get_mapped");
    static const auto windowOf = Find<WindowOf>("gtk_widget_get_window");
    if (invalidate && mapped && windowOf && window->m_wxwindow &&
        window->GetLayoutDirection() != wxLayout_RightToLeft) {
        // What the framework's refresh of one box does, for all of them in one region.
        if (!mapped(window->m_wxwindow))
            return;
        void* drawing = windowOf(window->m_wxwindow);
        if (!drawing)
            return;
        std::vector<cairo_rectangle_int_t> rects;
        rects.reserve(boxes.size());
        for (const wxRect& b : boxes)
            rects.push_back(cairo_rectangle_int_t{b.x, b.y, b.width, b.height});
        cairo_region_t* region = cairo_region_create_rectangles(rects.data(), static_cast<int>(rects.size()));
        invalidate(drawing, region, 1);
        cairo_region_destroy(region);
        return;
    }
#endif
    for (const wxRect& b : boxes)
        window->RefreshRect(b, false);
}

} // namespace platform
