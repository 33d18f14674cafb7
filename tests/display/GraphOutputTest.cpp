// The graph on paper: the margin arithmetic, and a printed page written as PDF and rendered back
// by another program, with the graph inside the margins. The picture copy at its fixed size.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <cairo.h>
#include <gtest/gtest.h>

#include "display/GraphOutput.h"
#include "platform/gdi/CPrinterDC.h"
#include "support/Pcm16.h"
#include "support/PicturePixels.h"
#include "support/Snapshots.h"
#include "support/SharedGraphSuite.h"
#include "support/TempDir.h"

namespace {

// Checks that the graph drawn away from the screen has the right place and size. The margin test
// works on numbers alone. The other two tests first analyse the same two-tone block into the
// shared graph. One then prints it to a PDF, has pdftoppm turn the page back into pixels and sorts
// those by place and colour; the other reads the size from the picture and from its SVG text.
constexpr double kPi = 3.14159265358979323846;

class GraphOutput : public testsupport::SharedGraphSuite {
protected:
    // Leaves the shared graph with one analysed spectrum, 440 Hz in the first channel and 1000 Hz
    // in the second. Analyze takes the length in bytes, not frames. A failed ASSERT returns from
    // this helper only, so the calling test still goes on.
    void AnalyseSpectrum()
    {
        graph->DisplayMode = 1;
        graph->FFTMemFlag = 1;
        graph->Spector = 0;
        graph->OverlayFlg = 0;
        graph->SetWaveFormat(platform::MakePcmFormat(44100, 16, 2));
        auto block = testsupport::Pcm16(8192, [](int i) { return 50 * std::sin(2 * kPi * 440 * i / 44100.0); },
                                        [](int i) { return 30 * std::sin(2 * kPi * 1000 * i / 44100.0); });
        ASSERT_EQ(graph->Analyze(block.data(), static_cast<int>(block.size())), 1);
        graph->Analysed = 1;
        graph->MarkerTable = {};
    }
    testsupport::TempDir dir;
};

} // namespace

TEST(PrintMargins, TwipsHundredthsOfAMillimetreAndDots)
{
    // a * b / c rounded to nearest, halves away from zero: 5 * 1 / 2 gives 3 and -5 gives -3. A
    // zero divisor gives -1.
    const struct {
        int a, b, c, want;
    } muldiv[] = {{567, 2540, 1440, 1000}, {1230, 1440, 2540, 697}, {567, 600, 1440, 236}, {-567, 2540, 1440, -1000},
                  {5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 3, 0, -1}};
    for (const auto& m : muldiv)
        EXPECT_EQ(MulDiv(m.a, m.b, m.c), m.want) << m.a << " " << m.b << " " << m.c;
    const struct {
        int in, out;
    } round[] = {{15, 20}, {-15, -20}, {14, 10}, {-14, -10}, {25, 30}, {24, 20}, {1234, 1230}, {1000, 1000}, {0, 0}};
    for (const auto& r : round) {
        MarginRect m{r.in, r.in, r.in, r.in};
        RoundRectTo10(m);
        EXPECT_EQ(m, (MarginRect{r.out, r.out, r.out, r.out})) << r.in;
    }
    // Page setup shows the stored 567 twips as 1000; 1234 typed comes back as 697 twips.
    MarginRect shown, stored;
    MulDivRect(shown, MarginRect{567, 567, 567, 567}, kHundredthMmPerInch, kTwipsPerInch);
    RoundRectTo10(shown);
    EXPECT_EQ(shown, (MarginRect{1000, 1000, 1000, 1000}));
    MarginRect typed{1234, 1000, 25, 24};
    // Rounding comes before the conversion: 25 becomes 30 and then 17 twips, 24 becomes 20 and
    // then 11.
    RoundRectTo10(typed);
    MulDivRect(stored, typed, kTwipsPerInch, kHundredthMmPerInch);
    EXPECT_EQ(stored, (MarginRect{697, 567, 17, 11}));
    // GraphRectangle lists left, right, top, bottom, but MarginRect left, top, right, bottom. The
    // two resolutions differ so that mixed-up axes show: 567 twips at 600 dpi and 1134 at 300 dpi
    // both give 236 dots.
    const GraphRectangle page{0, 4800, 0, 3300};
    const GraphRectangle r = GetPrintRect(page, MarginRect{567, 1134, 567, 0}, 600, 300);
    EXPECT_EQ(r.left, 236);
    EXPECT_EQ(r.right, 4800 - 236);
    EXPECT_EQ(r.top, 236);
    EXPECT_EQ(r.bottom, 3300);
}

TEST_F(GraphOutput, APrintedPageHoldsTheGraphInsideItsMargins)
{
    AnalyseSpectrum();
    graph->MarkerTable.Count[0] = 1;
    graph->MarkerTable.Position[0][0] = 100;
    graph->MarkerTable.InUse[0][0] = 1;
    // A4 landscape at 150 dpi, margins of 1 cm (59 dots) and 2 cm at the top.
    constexpr int kDpi = 150, kW = 1754, kH = 1240;
    const MarginRect margins{567, 1134, 567, 567};
    // Works out to left 59, right 1695, top 118 and bottom 1181.
    const GraphRectangle rect = GetPrintRect(GraphRectangle{0, kW, 0, kH}, margins, kDpi, kDpi);
    {
        CPrinterDC* printer = nullptr;
        ASSERT_TRUE(CPrinterDC::CreatePdf(printer, dir.File("page.pdf"), kW, kH, kDpi));
        EXPECT_EQ(DrawGraphOn(*graph, printer, rect), 1);
        // The device goes before pdftoppm opens the file, so the page is read only after the
        // destructor has run.
        delete printer;
    }
    // Rendering at the printer's own 150 dpi makes one pixel one dot, so rect can be compared with
    // pixel positions directly.
    const std::string cmd = "pdftoppm -r 150 -png -singlefile " + dir.File("page.pdf") + " " + dir.File("page");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    if (const std::string keep = testsupport::SnapshotFolder(); !keep.empty())
        std::filesystem::copy_file(dir.File("page.png"), keep + "/printed_page.png",
                                   std::filesystem::copy_options::overwrite_existing);
    cairo_surface_t* png = cairo_image_surface_create_from_png(dir.File("page.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    EXPECT_NEAR(w, kW, 2);
    EXPECT_NEAR(h, kH, 2);
    const testsupport::PicturePixels pixels(png);
    // Nothing outside the printable rectangle (one dot of rounding allowed); ink in each quarter of it.
    int outside = 0, red = 0, blue = 0;
    int quarters[4] = {};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint32_t p = pixels.At(x, y);
            if (p == 0xFFFFFF)
                continue;
            const bool in = x >= rect.left - 1 && x <= rect.right && y >= rect.top - 1 && y <= rect.bottom;
            outside += !in;
            // The left half adds 1 and the upper half adds 2, so index 3 is the upper left quarter
            // and 0 the lower right.
            quarters[(x < (rect.left + rect.right) / 2) + 2 * (y < (rect.top + rect.bottom) / 2)]++;
            red += (p & 0xFF0000) > 0xC00000 && (p & 0xFF00) < 0x4000 && (p & 0xFF) < 0x40;
            blue += (p & 0xFF) > 0xC0 && (p & 0xFF0000) < 0x400000 && (p & 0xFF00) < 0x4000;
        }
    cairo_surface_destroy(png);
    EXPECT_EQ(outside, 0);
    for (int q : quarters)
        EXPECT_GT(q, 50);
    EXPECT_GT(blue, 200);   // the live curve in its printed colour
    graph->MarkerTable = {};
}

TEST_F(GraphOutput, ThePictureCopyHasItsFixedSizeWhateverTheWindow)
{
    AnalyseSpectrum();
    // An odd window size, far from 1600 x 800, shows that the copy does not take its size from the
    // window.
    graph->SetGraphRect(0, 0, 333, 222);
    auto picture = MakeGraphPicture(*graph);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->ExtentX(), 1600);
    EXPECT_EQ(picture->ExtentY(), 800);
    const std::string svg = picture->ToSvg(kPictureWidthMm, kPictureHeightMm);
    // 160 x 80 mm in points.
    EXPECT_NE(svg.find("width=\"453.5"), std::string::npos) << svg.substr(0, 300);
    EXPECT_NE(svg.find("height=\"226.7"), std::string::npos) << svg.substr(0, 300);
    EXPECT_EQ(graph->GraphRect.right, 333);   // the window's rectangle is the graph's again
}
