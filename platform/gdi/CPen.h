#pragma once
// A pen: style, width in device pixels and colour. The device context copies what it needs when
// the pen is selected, so a pen may be changed or destroyed while another one is selected.
#include "platform/gdi/GdiTypes.h"

namespace platform {

class CPen {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    int CreatePen(int style, int width, COLORREF color);
    void DeleteObject() { m_created = false; }
    bool IsCreated() const { return m_created; }

    int Style() const { return m_style; }
    int Width() const { return m_width; }
    COLORREF Color() const { return m_color; }

    static CPen* Stock(int which);   // BLACK_PEN, WHITE_PEN, NULL_PEN

private:
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
    bool m_created = false;
};

} // namespace platform

using platform::CPen;
