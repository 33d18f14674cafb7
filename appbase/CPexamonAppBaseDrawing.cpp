#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/CDC.h"
#include "appbase/CPexamonAppBase.h"

std::recursive_mutex CPexamonAppBase::m_csDraw;

namespace {
constexpr int kScreenDpi = 96;
// No graph label is taller than a screen; a larger stored height (or its absolute value) could
// not be scaled without overflow.
constexpr int64_t kMaxStoredHeight = 1000;
}

LOGFONTW& CPexamonAppBase::ScaleLogFont(LOGFONTW& out, platform::CDC* dc, const LOGFONTW& in)
{
    out = in;
    const int64_t h = std::min<int64_t>(std::abs(static_cast<int64_t>(in.lfHeight)), kMaxStoredHeight);
    if (dc && !dc->HasAttribDC()) {
        // A picture being recorded has no device to measure on: a cell height of twice the size.
        out.lfHeight = static_cast<int32_t>(2 * h);
        return out;
    }
    const int64_t dpi = std::clamp(dc ? dc->GetDeviceCaps(LOGPIXELSY) : kScreenDpi, 0, 100000);
    // A negative height asks for the character height.
    out.lfHeight = static_cast<int32_t>(dpi == 0 ? h : h * dpi / -kScreenDpi);
    return out;
}
