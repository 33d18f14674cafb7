#pragma once
// A solid brush, or the null brush that fills nothing.
#include "platform/gdi/GdiTypes.h"

namespace platform {

class CBrush {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }

    int CreateSolidBrush(COLORREF color);
    void DeleteObject() { m_created = false; }
    bool IsCreated() const { return m_created; }

    bool IsNull() const { return m_null; }
    COLORREF Color() const { return m_color; }

    static CBrush* Stock(int which);   // WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH

private:
    COLORREF m_color = 0xFFFFFF;
    bool m_null = false;
    bool m_created = false;
};

} // namespace platform

using platform::CBrush;
