#pragma once
// The pixels of a picture (an image surface: a window picture, a printed page, a PNG read back),
// copied at one moment so that a look at many of them sees one picture even while a thread draws
// into it (take the copy under the drawing lock).
#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>

#include "platform/gdi/LogFont.h"

namespace testsupport {

// A COLORREF (0x00BBGGRR) as a pixel reads (0x00RRGGBB).
uint32_t Rgb(COLORREF c);
// Two pixels whose channels differ by little in all: the same colour after a lossy round trip.
bool Near(uint32_t a, uint32_t b);

struct PicturePixels {
    PicturePixels() = default;
    // Empty for a null surface.
    explicit PicturePixels(cairo_surface_t* surface);

    // 0x00RRGGBB.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The pixels of exactly this colour.
    int Count(uint32_t rgb) const;
    bool WritePng(const std::string& path) const;

    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
};

} // namespace testsupport
