// The painting half of Render: under the drawing lock, the picture of the current mode goes to a
// printer or picture context directly, or to the screen: the flat displays through a memory bitmap
// copied to the window picture in one transfer, the history displays straight into the window
// picture, whose pixels they scroll and add to.
#include "display/CDraw3DWave.h"
#include "platform/gdi/CDC.h"
#include "appbase/CPexamonAppBase.h"

int CDrawWave::PaintBlock()
{
    auto* self = static_cast<CDraw3DWave*>(this);
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    self->GetLineCount();
    CDC* dc = DrawRequest.dc;
    if (dc && (dc->IsPrinting() || !dc->HasAttribDC())) {
        self->Paint(dc);
        dc->Flush();
        return 1;
    }
    if (!WindowDC)
        return 0;
    const GraphRectangle& client = DrawRequest.client;
    int result = 1;
    switch (DisplayMode) {
    case 0:
    case 1:
    case 2: {
        CDC localMemory;
        CDC* memory = MemoryDC;
        if (!memory || memory->GetKind() != CDC::Kind::Memory) {
            localMemory.CreateCompatibleDC(WindowDC);
            memory = &localMemory;
        }
        CBitmap bitmap;
        if (!bitmap.CreateCompatibleBitmap(WindowDC, client.right, client.bottom)) {
            result = 0;
            break;
        }
        CBitmap* old = memory->SelectObject(&bitmap);
        self->Paint(memory);
        WindowDC->BitBlt(client.left, client.top, client.right - client.left, client.bottom - client.top, memory,
                         client.left, client.top, SRCCOPY);
        if (old)
            memory->SelectObject(old);
        break;
    }
    case 3:
    case 4:
        self->Paint(WindowDC);
        break;
    default:
        break;
    }
    WindowDC->Flush();
    return result;
}
