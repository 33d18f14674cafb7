/*
 * Copies a cairo image surface into a tightly packed vector of 0x00RRGGBB pixels, from which
 * counting and PNG writing work without touching the surface again. Two helpers bring colours into
 * that form and compare them loosely.
 */
#include "support/PicturePixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace testsupport {

uint32_t Rgb(COLORREF c)
{
    // Swaps the red and blue bytes and keeps green: 0x00808040 becomes 0x00408080.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

bool Near(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s : {0, 8, 16})
        d += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
    // The sum over the channels decides: 20 off in each makes 60 and fails, 59 in one alone
    // passes.
    return d < 60;
}

PicturePixels::PicturePixels(cairo_surface_t* surface)
{
    if (!surface)
        return;
    cairo_surface_flush(surface);
    width = cairo_image_surface_get_width(surface);
    height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t px;
            std::memcpy(&px, row + 4 * static_cast<size_t>(x), 4);
            // The top byte is alpha or unused, so it is dropped to let equal colours compare
            // equal.
            pixels[static_cast<size_t>(y) * width + x] = px & 0xFFFFFF;
        }
    }
}

int PicturePixels::Count(uint32_t rgb) const
{
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), rgb));
}

bool PicturePixels::WritePng(const std::string& path) const
{
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(out);
    uint8_t* data = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    // Row by row, since the surface's stride may exceed 4 * width.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride, &pixels[static_cast<size_t>(y) * width], 4 * static_cast<size_t>(width));
    cairo_surface_mark_dirty(out);
    const bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    return ok;
}

} // namespace testsupport
