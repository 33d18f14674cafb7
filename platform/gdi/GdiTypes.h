#pragma once
// The plain records and constants of the drawing layer, with the names and values the graph code
// was written against (a point, a rectangle with exclusive right and bottom, text metrics, pen,
// raster, alignment and background codes).
#include <cstdint>

#include "platform/gdi/LogFont.h"

namespace platform {

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
};

// right and bottom lie just outside the rectangle.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct TEXTMETRICW {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
};

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// Raster operations of lines and fills.
constexpr int R2_NOT = 6;
constexpr int R2_COPYPEN = 13;

// Text alignment: one horizontal and one vertical code or-ed together.
constexpr int TA_LEFT = 0;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;
constexpr int TA_TOP = 0;
constexpr int TA_BOTTOM = 8;
constexpr int TA_BASELINE = 24;

// Background modes of text.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Block transfer.
constexpr uint32_t SRCCOPY = 0x00CC0020;

// Device capabilities.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

// Logical font fields.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr uint8_t SHIFTJIS_CHARSET = 128;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;
constexpr uint8_t FF_ROMAN = 0x10;
constexpr uint8_t FF_SWISS = 0x20;
constexpr uint8_t FF_MODERN = 0x30;

} // namespace platform

using platform::POINT;
using platform::RECT;
using platform::SIZE;
using platform::TEXTMETRICW;
using platform::PS_SOLID;
using platform::PS_DASH;
using platform::PS_DOT;
using platform::PS_NULL;
using platform::R2_NOT;
using platform::R2_COPYPEN;
using platform::TA_LEFT;
using platform::TA_RIGHT;
using platform::TA_CENTER;
using platform::TA_TOP;
using platform::TA_BOTTOM;
using platform::TA_BASELINE;
using platform::TRANSPARENT;
using platform::OPAQUE;
using platform::SRCCOPY;
using platform::HORZRES;
using platform::VERTRES;
using platform::LOGPIXELSX;
using platform::LOGPIXELSY;
using platform::WHITE_BRUSH;
using platform::BLACK_BRUSH;
using platform::NULL_BRUSH;
using platform::WHITE_PEN;
using platform::BLACK_PEN;
using platform::NULL_PEN;
