/*
 * Sets up a device context in printer dots, either over a caller's cairo context or over a PDF
 * surface made here.
 */
#include "platform/gdi/CPrinterDC.h"

#include <cairo-pdf.h>

namespace platform {

CPrinterDC::CPrinterDC(cairo_t* cr, int width, int height, int dpi)
{
    AttachCairo(cr, Kind::Printer, width, height);
    SetDeviceDpi(dpi, dpi);
}

bool CPrinterDC::CreatePdf(CPrinterDC*& out, const std::string& path, int width, int height, int dpi)
{
    out = nullptr;
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), width * 72.0 / dpi, height * 72.0 / dpi);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        return false;
    }
    cairo_t* cr = cairo_create(pdf);
    // PDF surfaces measure in points: at 600 dpi a dot is 0.12 point, so 6000 dots span 720.
    cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
    out = new CPrinterDC(cr, width, height, dpi);
    out->m_pdf = pdf;
    out->m_ownCr = cr;
    return true;
}

CPrinterDC::~CPrinterDC()
{
    DeleteDC();
    // Both pointers are null for a caller's context, which is therefore left alone.
    if (m_ownCr)
        cairo_destroy(m_ownCr);
    if (m_pdf) {
        cairo_surface_finish(m_pdf);
        cairo_surface_destroy(m_pdf);
    }
}

} // namespace platform
