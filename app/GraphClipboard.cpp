/*
 * Puts the graph on the clipboard either from a surface's pixels or from a picture, which is
 * turned into SVG and also played onto a white bitmap. Both ways pass through ToImage for the
 * pixels and end in Put, which takes over the data object. That object is complete before the
 * clipboard is opened, so a failure up to then leaves the old contents alone.
 */
#include "app/GraphClipboard.h"

#include <cstring>
#include <string>

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include "display/GraphOutput.h"

namespace {

// The pixels of an image surface (any cairo format) as a wx image.
wxImage ToImage(cairo_surface_t* surface)
{
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    // Painting over white in RGB24 removes transparency and gives one known layout of four bytes a
    // pixel, whatever format the source has.
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(rgb);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo must finish its pending drawing before the pixel bytes are read directly.
    cairo_surface_flush(rgb);
    // The false skips clearing the pixels, as the loop below writes each of them.
    wxImage image(w, h, false);
    const unsigned char* data = cairo_image_surface_get_data(rgb);
    const int stride = cairo_image_surface_get_stride(rgb);
    unsigned char* out = image.GetData();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t p;
            // Cairo keeps a pixel as a 32-bit number in the machine's byte order, so shifts pick
            // out the colours on any machine: 0x00FF8000 gives 255, 128, 0. Rows start a stride
            // apart, which may be more than 4 * w.
            std::memcpy(&p, data + static_cast<size_t>(y) * stride + 4 * x, 4);
            *out++ = static_cast<unsigned char>(p >> 16);
            *out++ = static_cast<unsigned char>(p >> 8);
            *out++ = static_cast<unsigned char>(p);
        }
    cairo_surface_destroy(rgb);
    return image;
}

// The clipboard hands images over as PNG, which the bitmap object makes when it is made.
void EnsurePngHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

// Takes ownership of data: it is deleted here if the clipboard does not open, and belongs to the
// clipboard once SetData has it, so a caller must not touch it afterwards.
bool Put(wxDataObject* data)
{
    if (!wxTheClipboard->Open()) {
        delete data;
        return false;
    }
    wxTheClipboard->Clear();
    const bool ok = wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
    return ok;
}

} // namespace

bool CopyBitmapToClipboard(cairo_surface_t* pixels)
{
    if (!pixels || cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_width(pixels) <= 0 || cairo_image_surface_get_height(pixels) <= 0)
        return false;
    cairo_surface_flush(pixels);
    EnsurePngHandler();
    return Put(new wxBitmapDataObject(wxBitmap(ToImage(pixels))));
}

bool CopyPictureToClipboard(const CPicture& picture)
{
    const std::string svg = picture.ToSvg(kPictureWidthMm, kPictureHeightMm);
    cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.ExtentX(), picture.ExtentY());
    cairo_t* cr = cairo_create(pixels);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    picture.Play(cr, picture.ExtentX(), picture.ExtentY());
    cairo_destroy(cr);
    cairo_surface_flush(pixels);
    const wxImage image = ToImage(pixels);
    cairo_surface_destroy(pixels);
    // Tested before any data object is made, so there is nothing to free on this way out.
    if (svg.empty() || !image.IsOk())
        return false;
    EnsurePngHandler();
    auto* both = new wxDataObjectComposite;
    auto* vector = new wxCustomDataObject(wxDataFormat(kSvgMimeType));
    vector->SetData(svg.size(), svg.data());
    // The true marks SVG as the preferred format; the bitmap added next is the alternative.
    both->Add(vector, true);
    both->Add(new wxBitmapDataObject(wxBitmap(image)));
    return Put(both);
}
