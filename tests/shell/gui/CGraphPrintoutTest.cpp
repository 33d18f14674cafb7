// A printed page of the graph on a device of known dots: the margins in dots and the drawer's
// rectangle.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/image.h>
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CDC.h"

#include <wx/dcmemory.h>

#include "shell/CGraphPrintout.h"

TEST(GraphPrintout, APageIsDrawnInsideTheMarginsInTheDevicesDots)
{
    // A letter page at 100 dpi, margins of 1 inch across and half an inch down.
    wxBitmap page(850, 1100, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    CGraphPrintout printout(
        [](CDC* printer, const GraphRectangle& r) {
            EXPECT_TRUE(printer->IsPrinting());
            CBrush black(0x000000);
            printer->FillRect(RECT{r.left, r.top, r.right, r.bottom}, &black);
            return 1;
        },
        MarginRect{1440, 720, 1440, 720});
    printout.SetDC(&dc);
    printout.SetPPIPrinter(100, 100);
    printout.SetPageSizePixels(850, 1100);
    ASSERT_TRUE(printout.OnPrintPage(1));
    EXPECT_FALSE(printout.OnPrintPage(2));
    dc.SelectObject(wxNullBitmap);
    const wxImage image = page.ConvertToImage();
    EXPECT_EQ(printout.m_rcLastPage.left, 100);
    EXPECT_EQ(printout.m_rcLastPage.bottom, 1050);
    auto white = [&](int x, int y) { return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255; };
    EXPECT_TRUE(white(99, 500));
    EXPECT_FALSE(white(100, 500));
    EXPECT_FALSE(white(749, 1049));
    EXPECT_TRUE(white(750, 500));
    EXPECT_TRUE(white(400, 49));
    EXPECT_TRUE(white(400, 1050));
}
