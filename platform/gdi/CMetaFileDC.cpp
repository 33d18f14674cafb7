/*
 * Records drawing on a cairo recording surface: Create makes one and attaches the context to it,
 * and Close passes the surface's reference to the new picture.
 */
#include "platform/gdi/CMetaFileDC.h"

namespace platform {

CMetaFileDC::~CMetaFileDC()
{
    DeleteDC();
    if (m_recording)
        cairo_surface_destroy(m_recording);
}

int CMetaFileDC::Create(int width, int height)
{
    if (m_recording)
        cairo_surface_destroy(m_recording);
    cairo_rectangle_t extent{0, 0, static_cast<double>(width), static_cast<double>(height)};
    m_recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extent);
    if (cairo_surface_status(m_recording) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_recording);
        m_recording = nullptr;
        return 0;
    }
    m_extentX = width;
    m_extentY = height;
    AttachSurface(m_recording, Kind::Picture, width, height);
    return 1;
}

std::unique_ptr<CPicture> CMetaFileDC::Close()
{
    if (!m_recording)
        return nullptr;
    DeleteDC();
    auto picture = std::make_unique<CPicture>(m_recording, m_extentX, m_extentY);
    // The picture owns the reference now, so the destructor must not destroy it too, and a second
    // Close returns null.
    m_recording = nullptr;
    return picture;
}

} // namespace platform
