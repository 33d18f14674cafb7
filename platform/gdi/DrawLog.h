#pragma once
// A log of the operations a device context carries out, with their device coordinates, colours
// and texts. Attached to a context, it lets layouts and drawing costs be checked without reading
// pixels back.
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace platform {

struct DrawOp {
    enum Kind { Line, Polyline, Polygon, Rectangle, Fill, Text, Blit, Scroll };
    Kind kind = Line;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // line ends, rectangle, text reference point and box
    COLORREF color = 0;                  // pen, brush or text colour
    int rop = R2_COPYPEN;
    int align = 0;                       // text alignment
    bool opaque = false;                 // text on an opaque box
    RECT box;                            // text: the cell box the text occupies
    std::string text;
    std::vector<POINT> points;           // polylines and polygons
};

using DrawLog = std::vector<DrawOp>;

} // namespace platform

using platform::DrawLog;
using platform::DrawOp;
