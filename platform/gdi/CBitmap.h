#pragma once
// A bitmap of 32-bit pixels (x8r8g8b8) for a memory device context. A live picture makes and
// drops a client-sized bitmap for every block, so the pixels of dropped bitmaps are kept for the
// next bitmap of the same size instead of going back to the system (which would page-fault the
// whole picture in again each time).
#include <cairo.h>

namespace platform {

class CDC;

class CBitmap {
public:
    CBitmap() = default;
    ~CBitmap();
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Pixels undefined, as on the device the bitmap is compatible with. dc may be null.
    int CreateCompatibleBitmap(CDC* dc, int width, int height);
    void DeleteObject();

    cairo_surface_t* Surface() const { return m_surface; }
    int Width() const;
    int Height() const;

    // The one-pixel bitmap a memory device context starts with.
    static CBitmap* Stock();

private:
    cairo_surface_t* m_surface = nullptr;
};

} // namespace platform

using platform::CBitmap;
