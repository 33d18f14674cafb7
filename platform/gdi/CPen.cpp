/*
 * Stores a pen's fields and hands out three shared stock pens.
 */
#include "platform/gdi/CPen.h"

namespace platform {

int CPen::CreatePen(int style, int width, COLORREF color)
{
    m_style = style;
    m_width = width < 1 ? 1 : width;   // width 0 means one pixel whatever the mapping
    // Keeps the three colour bytes only: 0xFF0000FF is stored as 0x0000FF.
    m_color = color & 0xFFFFFF;
    m_created = true;
    return 1;
}

CPen* CPen::Stock(int which)
{
    static CPen black(PS_SOLID, 1, 0x000000);
    static CPen white(PS_SOLID, 1, 0xFFFFFF);
    static CPen none(PS_NULL, 1, 0);
    switch (which) {
    case WHITE_PEN: return &white;
    case NULL_PEN: return &none;
    // Any other code gets the black pen, not null.
    default: return &black;
    }
}

} // namespace platform
