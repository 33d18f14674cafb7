#include "shell/CGraphPrintout.h"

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
    // The preview draws on a bitmap of its own size; wx scales its own drawing calls to it, so
    // the page's dots are scaled to it here.
    const wxSize device = dc->GetSize();
    if (device.x > 0 && device.y > 0 && (device.x != width || device.y != height))
        cairo_scale(cr, static_cast<double>(device.x) / width, static_cast<double>(device.y) / height);
    CPrinterDC printer(cr, width, height, dotsX);
    m_rcLastPage = GetPrintRect(GraphRectangle{0, width, 0, height}, m_margins, dotsX, dotsY);
    const int drawn = m_drawer(&printer, m_rcLastPage);
    cairo_restore(cr);
    return drawn == 1;
}
