// A printed page of the graph on a device of known dots: the margins in dots and the drawer's
// rectangle.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/image.h>
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/CPen.h"

#include <wx/dcmemory.h>

#include "app/CGraphPrintout.h"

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

TEST(GraphPrintout, APreviewSmallerThanThePageShowsEveryLineOneDotWide)
{
    // An A4 page at 600 dpi on a preview bitmap an eighth of its size, margins of an inch.
    wxBitmap preview(620, 877, 24);
    wxMemoryDC dc(preview);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    CGraphPrintout printout(
        [](CDC* printer, const GraphRectangle& r) {
            CPen pen(PS_SOLID, 1, 0x000000);
            CPen* old = printer->SelectObject(&pen);
            for (int k = 1; k < 10; ++k) {
                const int x = r.left + (r.right - r.left) * k / 10, y = r.top + (r.bottom - r.top) * k / 10;
                printer->MoveTo(x, r.top);
                printer->LineTo(x, r.bottom);
                printer->MoveTo(r.left, y);
                printer->LineTo(r.right, y);
            }
            printer->SelectObject(old);
            return 1;
        },
        MarginRect{1440, 1440, 1440, 1440});
    printout.SetDC(&dc);
    printout.SetPPIPrinter(600, 600);
    printout.SetPageSizePixels(4960, 7016);
    ASSERT_TRUE(printout.OnPrintPage(1));
    dc.SelectObject(wxNullBitmap);
    const wxImage image = preview.ConvertToImage();
    auto dark = [&](int x, int y) { return image.GetRed(x, y) < 128; };
    // Across the printed area between two lines of the other direction: nine lines each way,
    // all inside the margins (an inch is 75 of the preview's pixels).
    struct Run {
        int count = 0, first = -1, last = -1;
    };
    auto runs = [&](bool across) {
        Run r;
        const int n = across ? image.GetWidth() : image.GetHeight();
        const int at = across ? 75 + (877 - 150) / 4 : 75 + (620 - 150) / 4;
        bool was = false;
        for (int i = 0; i < n; ++i) {
            const bool is = across ? dark(i, at) : dark(at, i);
            if (is && !was) {
                ++r.count;
                if (r.first < 0)
                    r.first = i;
            }
            if (is)
                r.last = i;
            was = is;
        }
        return r;
    };
    const Run across = runs(true), down = runs(false);
    EXPECT_EQ(across.count, 9);
    EXPECT_EQ(down.count, 9);
    EXPECT_GE(across.first, 75);
    EXPECT_LT(across.last, 620 - 75);
    EXPECT_GE(down.first, 75);
    EXPECT_LT(down.last, 877 - 75);
}
