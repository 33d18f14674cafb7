#include <cstdlib>

#include "platform/gdi/CDC.h"
#include "appbase/CPexamonAppBase.h"

std::recursive_mutex CPexamonAppBase::m_csDraw;

namespace {
constexpr int kScreenDpi = 96;
}

LOGFONTW& CPexamonAppBase::ScaleLogFont(LOGFONTW& out, platform::CDC* dc, const LOGFONTW& in)
{
    out = in;
    const int h = std::abs(in.lfHeight);
    if (dc && !dc->HasAttribDC()) {
        // A picture being recorded has no device to measure on: a cell height of twice the size.
        out.lfHeight = 2 * h;
        return out;
    }
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : kScreenDpi;
    // A negative height asks for the character height.
    out.lfHeight = dpi == 0 ? h : h * dpi / -kScreenDpi;
    return out;
}
