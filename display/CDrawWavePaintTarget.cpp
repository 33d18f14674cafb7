// The painting half of Render: under the drawing lock, the picture of the current mode goes to a
// printer or picture context directly, or straight into the window picture (the history displays
// scroll its pixels and add to them).
#include "display/CDraw3DWave.h"

#include <algorithm>

#include "platform/gdi/CDC.h"
#include "appbase/CPexamonAppBase.h"

int CDrawWave::PaintBlock()
{
    auto* self = static_cast<CDraw3DWave*>(this);
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    self->GetLineCount();
    // Whatever the picture reads of the hold buffers stands within the bins of the last block.
    HoldBinsInUse(std::max({DataCount, BinCount, IndexEnd[0] + 1, IndexEnd[1] + 1}));
    CDC* dc = DrawRequest.dc;
    if (dc && (dc->IsPrinting() || !dc->HasAttribDC())) {
        self->Paint(dc);
        dc->Flush();
        return 1;
    }
    if (!WindowDC)
        return 0;
    // The window picture is the back buffer already: the window shows it only under the drawing
    // lock held here, so no half-drawn picture is ever seen.
    if (DisplayMode >= 0 && DisplayMode <= 4)
        self->Paint(WindowDC);
    WindowDC->Flush();
    return 1;
}
