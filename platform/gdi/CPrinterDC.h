#pragma once
// The device context of a printed page: a cairo context whose units are the printer's dots,
// set up by the print job (or a PDF surface), reporting that it prints and its resolution.
#include <string>

#include "platform/gdi/CDC.h"

namespace platform {

class CPrinterDC : public CDC {
public:
    // cr draws in dots of dpi per inch over width x height dots.
    CPrinterDC(cairo_t* cr, int width, int height, int dpi);
    // A PDF page of width x height dots at dpi, written to path when the context ends.
    static bool CreatePdf(CPrinterDC*& out, const std::string& path, int width, int height, int dpi);
    ~CPrinterDC();

private:
    cairo_surface_t* m_pdf = nullptr;
    cairo_t* m_ownCr = nullptr;
};

} // namespace platform

using platform::CPrinterDC;
