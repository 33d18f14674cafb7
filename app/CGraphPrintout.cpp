#include "app/CGraphPrintout.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/graphics.h>

#include "platform/gdi/CPrinterDC.h"

CGraphPrintout::CGraphPrintout(Drawer drawer, const MarginRect& marginTwips)
    : wxPrintout("Pexamon"), m_drawer(std::move(drawer)), m_margins(marginTwips)
{
}

void CGraphPrintout::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo)
{
    *minPage = *maxPage = *selFrom = *selTo = 1;
}

bool CGraphPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (page != 1 || !dc || !m_drawer)
        return false;
    // A printer page gives its cairo context directly; the preview's bitmap through its
    // graphics context.
    auto* cr = static_cast<cairo_t*>(dc->GetImpl()->GetCairoContext());
    if (!cr)
        if (wxGraphicsContext* gc = dc->GetGraphicsContext())
            cr = static_cast<cairo_t*>(gc->GetNativeContext());
    if (!cr)
        return false;
    int width = 0, height = 0, dotsX = 0, dotsY = 0;
    GetPageSizePixels(&width, &height);
    GetPPIPrinter(&dotsX, &dotsY);
    if (width <= 0 || height <= 0 || dotsX <= 0 || dotsY <= 0)
        return false;
    cairo_save(cr);
    // The preview draws on a bitmap of its own size. Scaled down to it, a line one dot wide
    // covers no whole pixel and vanishes; so a page smaller than its dots is drawn in the
    // bitmap's pixels, at the resolution they stand for, and one larger is scaled up.
    const wxSize device = dc->GetSize();
    if (device.x > 0 && device.y > 0 && (device.x != width || device.y != height)) {
        const double sx = static_cast<double>(device.x) / width, sy = static_cast<double>(device.y) / height;
        if (std::min(sx, sy) < 1) {
            width = device.x;
            height = device.y;
            dotsX = std::max(1, static_cast<int>(dotsX * sx + 0.5));
            dotsY = std::max(1, static_cast<int>(dotsY * sy + 0.5));
        } else {
            cairo_scale(cr, sx, sy);
        }
    }
    CPrinterDC printer(cr, width, height, dotsX);
    m_rcLastPage = GetPrintRect(GraphRectangle{0, width, 0, height}, m_margins, dotsX, dotsY);
    const int drawn = m_drawer(&printer, m_rcLastPage);
    cairo_restore(cr);
    return drawn == 1;
}
