/*
 * Keeps a brush as a 24-bit colour with a null flag; an unlisted stock number gives the white
 * brush.
 */
#include "platform/gdi/CBrush.h"

namespace platform {

int CBrush::CreateSolidBrush(COLORREF color)
{
    m_color = color & 0xFFFFFF;
    m_null = false;
    m_created = true;
    return 1;
}

CBrush* CBrush::Stock(int which)
{
    static CBrush white(0xFFFFFF);
    static CBrush black(0x000000);
    static CBrush none = [] { CBrush b(0); b.m_null = true; return b; }();
    switch (which) {
    case BLACK_BRUSH: return &black;
    case NULL_BRUSH: return &none;
    default: return &white;
    }
}

} // namespace platform
