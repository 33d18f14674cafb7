#pragma once
// Shaped text for the raster devices. Shaping a label costs far more than showing it, and a live
// picture draws the same few dozen axis labels every 10 ms, so each thread keeps its own pango
// context (pango's font maps are per thread) and a cache of shaped layouts by font and text.
#include <string>

#include <pango/pango.h>

namespace platform {

class CFont;

class TextLayouts {
public:
    // Has the toolkit read the font configuration on a thread of its own, from now on. Called first
    // thing at start-up, the window's first label then finds the fonts known instead of waiting
    // for them (about 10 ms).
    static void StartReadingFonts();
    // The calling thread's context for raster output (grey antialiased glyphs, hinted metrics).
    static PangoContext* Context();
    // A shaped layout of utf8 in font, owned by the cache; valid until the next call on this thread.
    static PangoLayout* Get(const CFont& font, const std::string& utf8);
    // A fresh layout for one call on a vector target (printer, picture); the caller unrefs it.
    static PangoLayout* Create(void* cairoContext, const CFont& font, const std::string& utf8);
};

} // namespace platform
