/*
 * Keeps a window's client area in an image surface that drawing changes and painting copies out.
 * Resize swaps in a new surface, carries the old pixels over and attaches the device context to
 * it. A flush of that context reaches OnFlush, which sets m_pending and asks for one repaint;
 * Paint clears the flag and copies the picture under the lock, through cairo where the target has
 * it and pixel by pixel otherwise.
 */
#include "platform/gdi/CWindowPicture.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/bitmap.h>

#include "platform/gdi/LargePages.h"

namespace platform {

namespace {

// The pixels of a picture of a large page or more on large pages where they can be had
// (LargePages.h), freed with the surface.
cairo_surface_t* CreateSurface(int width, int height)
{
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    // cairo returns a stride of -1 for a width it cannot handle; bytes is then 0 and the ordinary
    // surface below is made.
    const size_t bytes = stride > 0 ? static_cast<size_t>(stride) * static_cast<size_t>(height) : 0;
    if (bytes >= kLargePage)
        if (void* data = AllocateOnLargePages(bytes)) {
            cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data),
                                                                     CAIRO_FORMAT_RGB24, width, height, stride);
            static cairo_user_data_key_t owner;
            // Once the user data is set, cairo frees the pixels along with the surface. Until then
            // they are still ours, so the failure path destroys the surface first and then frees
            // them.
            if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
                cairo_surface_set_user_data(s, &owner, data, std::free) == CAIRO_STATUS_SUCCESS)
                return s;
            cairo_surface_destroy(s);
            std::free(data);
        }
    return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
}

} // namespace

CWindowPicture::CWindowPicture(std::function<void()> requestRefresh)
    : m_requestRefresh(std::move(requestRefresh))
{
    // A picture of one pixel, so that a surface exists to draw on and paint from before the first
    // real size arrives.
    Resize(1, 1, 0);
    m_dc.SetFlushHandler([this] { OnFlush(); });
}

CWindowPicture::~CWindowPicture()
{
    m_dc.DeleteDC();
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

void CWindowPicture::Resize(int width, int height, COLORREF fill)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    // An unchanged size keeps the picture as it is, and fill is not used.
    if (m_surface && width == m_width && height == m_height)
        return;
    cairo_surface_t* s = CreateSurface(width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, GetRValue(fill) / 255.0, GetGValue(fill) / 255.0, GetBValue(fill) / 255.0);
    cairo_paint(cr);
    if (m_surface) {
        cairo_surface_flush(m_surface);
        cairo_set_source_surface(cr, m_surface, 0, 0);
        cairo_rectangle(cr, 0, 0, std::min(width, m_width), std::min(height, m_height));
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_surface = s;
    m_width = width;
    m_height = height;
    m_dc.AttachSurface(m_surface, CDC::Kind::Window, width, height);
}

RECT CWindowPicture::TakeChangedRect()
{
    PixelDamage& changes = m_dc.Changes(CDC::ChangeReader::Screen);
    const RECT r = changes.Bounds();
    changes.Clear();
    return r;
}

void CWindowPicture::OnFlush()
{
    // Only the flush that turns the flag from false to true asks; later ones join that request
    // until Paint clears it.
    if (!m_pending.exchange(true) && m_requestRefresh)
        m_requestRefresh();
}

void CWindowPicture::Paint(cairo_t* cr, std::recursive_mutex& lock)
{
    // Cleared before the copy, so a flush that comes during it asks for another repaint; clearing
    // afterwards could lose that request.
    m_pending.store(false);
    std::lock_guard<std::recursive_mutex> hold(lock);
    cairo_surface_flush(m_surface);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_surface, 0, 0);
    cairo_rectangle(cr, 0, 0, m_width, m_height);
    cairo_fill(cr);
    cairo_restore(cr);
}

void CWindowPicture::Paint(wxDC& dc, std::recursive_mutex& lock)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // The native context is a cairo_t only under the cairo renderer, so the cast below depends on
    // this test.
    if (gc && gc->GetRenderer() && gc->GetNativeContext() &&
        gc->GetRenderer() == wxGraphicsRenderer::GetCairoRenderer()) {
        Paint(static_cast<cairo_t*>(gc->GetNativeContext()), lock);
        return;
    }
    // A context without cairo underneath: hand the pixels over as an image.
    m_pending.store(false);
    wxImage image;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        cairo_surface_flush(m_surface);
        image.Create(m_width, m_height, false);
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        int stride = cairo_image_surface_get_stride(m_surface);
        unsigned char* out = image.GetData();
        for (int y = 0; y < m_height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < m_width; ++x, out += 3) {
                // Each pixel is a 32-bit word with red in bits 16 to 23: 0x00123456 becomes the
                // bytes 0x12, 0x34, 0x56.
                out[0] = (row[x] >> 16) & 0xFF;
                out[1] = (row[x] >> 8) & 0xFF;
                out[2] = row[x] & 0xFF;
            }
        }
    }
    // The image is a copy, so it is drawn after the lock is released.
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}

} // namespace platform
