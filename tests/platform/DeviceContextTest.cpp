/*
 * Checks the drawing contexts by drawing on small pictures and reading them back pixel by pixel.
 * The wanted pixels come from a rule written out in the test, from a second picture drawn by
 * another route, or from a copy taken before the drawing. Random pictures and coordinates use
 * fixed seeds, so a failure repeats with the same numbers. Later tests turn to window pictures,
 * where the marks left by drawing decide what is repainted or laid back, and to recorded and
 * printed pages, which are judged by the file text they produce.
 */
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <limits>
#include <pango/pangocairo.h>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/gdi/CPrinterDC.h"
#include "platform/gdi/CWindowPicture.h"
#include "platform/gdi/TextLayouts.h"
#include "support/PicturePixels.h"
#include "support/TempDir.h"

namespace {

// A COLORREF holds red in its lowest byte, then green, then blue, so 0x0000FF is red. Cairo's
// x8r8g8b8 pixels have red and blue the other way round, which matters where a test reads a cairo
// surface directly.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kGreen = 0x00FF00;

// A memory context on a bitmap of its own.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Canvas(int w, int h, COLORREF fill = kWhite)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        // The bitmap selected before is kept so that the destructor can put it back.
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    // This body runs before the members are destroyed, so the bitmap is no longer selected when it
    // goes. Bitmap then goes before dc, in reverse order of declaration.
    ~Canvas() { dc.SelectObject(old); }
    // Pixels come row by row from the top, so the pixel (x, y) is at index y * width + x. The
    // tests that index a saved copy rely on this order.
    std::vector<COLORREF> Pixels()
    {
        std::vector<COLORREF> v;
        for (int y = 0; y < dc.Height(); ++y)
            for (int x = 0; x < dc.Width(); ++x)
                v.push_back(dc.GetPixel(x, y));
        return v;
    }
    // The same seed on canvases of the same size gives the same picture, because the generator is
    // made afresh and the pixels are visited in a fixed order. The mask keeps the 24 colour bits.
    void Noise(unsigned seed)
    {
        std::mt19937 rng(seed);
        for (int y = 0; y < dc.Height(); ++y)
            for (int x = 0; x < dc.Width(); ++x)
                dc.SetPixel(x, y, rng() & 0xFFFFFF);
    }
};

// Returns the smallest box around all pixels that differ from the background, with right and
// bottom one past the last such pixel. A picture without ink keeps the starting values, so right
// and bottom are -1 and left and top are 1048576; a test that wants right above some column
// thereby also proves that something was drawn.
RECT InkBox(Canvas& c, COLORREF background)
{
    RECT r{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < c.dc.Height(); ++y)
        for (int x = 0; x < c.dc.Width(); ++x)
            if (c.dc.GetPixel(x, y) != background) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

// Draws one fixed mixture of lines, outlines and fills, which fits in 80 by 60 pixels. It sets its
// own pen and brush but leaves the raster operation to the caller, so the same shapes can be
// painted or inverted. Calling it twice touches the same pixels the same number of times, which
// the inversion test needs.
void DrawEverything(CDC& dc)
{
    CPen pen(PS_SOLID, 1, kRed);
    CBrush brush(kBlue);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    // Lines in every octant and of every length class, from a common centre.
    for (int a = 0; a < 360; a += 7) {
        // The line before has moved the current position, so each spoke has to return to the
        // centre. The casts cut towards zero: at 91 degrees 35 * cos is about -0.6, and the spoke
        // ends in column 40.
        dc.MoveTo(40, 30);
        dc.LineTo(40 + static_cast<int>(35 * std::cos(a * M_PI / 180)), 30 + static_cast<int>(25 * std::sin(a * M_PI / 180)));
    }
    POINT zig[] = {{2, 2}, {70, 5}, {3, 50}, {75, 55}, {75, 2}};
    dc.Polyline(zig, 5);
    dc.Rectangle(10, 12, 60, 40);
    POINT tri[] = {{5, 55}, {40, 20}, {76, 58}};
    dc.Polygon(tri, 3);
    // Both local objects must be out of the context before they are destroyed at the end of the
    // function.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

} // namespace

// R2_NOT flips the bits of the pixel underneath and ignores the pen and brush colours. A pixel
// touched n times in one pass is touched 2n times in two, an even number, so it ends as it began,
// even where shapes overlap. This holds only if both passes touch exactly the same pixels.
TEST(DeviceContext, InvertingTwiceRestoresEveryPixel)
{
    Canvas c(80, 60);
    c.Noise(7);
    std::vector<COLORREF> before = c.Pixels();
    c.dc.SetROP2(R2_NOT);
    DrawEverything(c.dc);
    std::vector<COLORREF> once = c.Pixels();
    EXPECT_NE(once, before);
    DrawEverything(c.dc);
    EXPECT_EQ(c.Pixels(), before);
}

// A line covers its start but not its end, so (1,1) to (8,1) colours columns 1 to 7. Joined lines
// depend on this: the shared point is drawn once, as the start of the next line, which is what
// keeps inverted polylines whole.
TEST(DeviceContext, JoinedLinesTouchEachPixelOnceAndLeaveOutTheEnd)
{
    Canvas c(20, 20);
    CPen pen(PS_SOLID, 1, kRed);
    c.dc.SelectObject(&pen);
    c.dc.MoveTo(1, 1);
    c.dc.LineTo(8, 1);
    EXPECT_EQ(c.dc.GetPixel(1, 1), kRed);
    EXPECT_EQ(c.dc.GetPixel(7, 1), kRed);
    EXPECT_EQ(c.dc.GetPixel(8, 1), kWhite);
    c.dc.MoveTo(0, 10);
    c.dc.LineTo(5, 15);
    EXPECT_EQ(c.dc.GetPixel(4, 14), kRed);
    EXPECT_EQ(c.dc.GetPixel(5, 15), kWhite);
    c.dc.MoveTo(15, 12);
    c.dc.LineTo(15, 4);   // upward: the start is drawn, the top end is not
    EXPECT_EQ(c.dc.GetPixel(15, 12), kRed);
    EXPECT_EQ(c.dc.GetPixel(15, 5), kRed);
    EXPECT_EQ(c.dc.GetPixel(15, 4), kWhite);

    // A closed outline inverted once: every corner is touched exactly once, so none stays white.
    Canvas d(20, 20);
    d.dc.SetROP2(R2_NOT);
    // Each of the four segments leaves out its end, which the next one draws as its start, and the
    // repeated (3,3) closes the ring. A corner touched twice would go from white to black and back
    // to white, just like one never touched.
    POINT square[] = {{3, 3}, {12, 3}, {12, 9}, {3, 9}, {3, 3}};
    d.dc.Polyline(square, 5);
    for (POINT p : square)
        EXPECT_EQ(d.dc.GetPixel(p.x, p.y), 0x000000u) << p.x << "," << p.y;
}

// Rectangle(2, 3, 10, 8) covers columns 2 to 9 and rows 3 to 7. The pen takes the outermost pixels
// of that area and the brush fills what is left, columns 3 to 8 and rows 4 to 6.
TEST(DeviceContext, RectanglesLeaveOutTheirRightAndBottomEdges)
{
    Canvas c(20, 20);
    CPen pen(PS_SOLID, 1, kRed);
    CBrush brush(kBlue);
    c.dc.SelectObject(&pen);
    c.dc.SelectObject(&brush);
    c.dc.Rectangle(2, 3, 10, 8);
    EXPECT_EQ(c.dc.GetPixel(2, 3), kRed);
    EXPECT_EQ(c.dc.GetPixel(9, 7), kRed);
    EXPECT_EQ(c.dc.GetPixel(9, 3), kRed);
    EXPECT_EQ(c.dc.GetPixel(2, 7), kRed);
    EXPECT_EQ(c.dc.GetPixel(3, 4), kBlue);
    EXPECT_EQ(c.dc.GetPixel(8, 6), kBlue);
    EXPECT_EQ(c.dc.GetPixel(10, 5), kWhite);
    EXPECT_EQ(c.dc.GetPixel(5, 8), kWhite);
    EXPECT_EQ(InkBox(c, kWhite).right, 10);

    Canvas f(20, 20);
    CBrush green(kGreen);
    // FillRect has no outline, but its right and bottom are left out as well: columns 4 to 8 and
    // rows 4 to 5 turn green, so the ink box equals the rectangle passed in.
    f.dc.FillRect(RECT{4, 4, 9, 6}, &green);
    RECT ink = InkBox(f, kWhite);
    EXPECT_EQ(ink.left, 4);
    EXPECT_EQ(ink.top, 4);
    EXPECT_EQ(ink.right, 9);
    EXPECT_EQ(ink.bottom, 6);
}

TEST(DeviceContext, RectanglesOfEveryWidthHaveTheirEdgesAndFillPixelForPixel)
{
    // Narrow bars are written row by row a few pixels a store, wide ones filled by cairo: every
    // width across both, cut by the clip or not, filled or hollow, over a noisy picture.
    const RECT clip{5, 4, 61, 27};
    for (int width = 1; width <= 70; ++width)
        for (int variant = 0; variant < 4; ++variant) {
            // The two bits of variant give the four combinations: 0 is plain, 1 clipped, 2 hollow,
            // 3 both.
            const bool clipped = variant & 1, hollow = variant & 2;
            // Position and height change along with the width, so that the bars start at different
            // columns and rows. Width 8 gives left 6, top 4, right 14 and bottom 8. The largest
            // right edge is 76 and the largest bottom 13, so the canvas itself cuts none of them;
            // only the clip does.
            const RECT r{3 + width % 5, 2 + width % 3, 3 + width % 5 + width, 2 + width % 3 + 3 + width % 7};
            Canvas c(80, 30), expected(80, 30);
            // Both canvases start from the same noise, so a pixel written outside the rectangle or
            // the clip shows up as a difference too.
            c.Noise(static_cast<unsigned>(width));
            expected.Noise(static_cast<unsigned>(width));
            if (clipped)
                c.dc.SelectClipRect(&clip);
            CPen pen(PS_SOLID, 1, kRed);
            CBrush brush(kBlue);
            c.dc.SelectObject(&pen);
            c.dc.SelectObject(hollow ? CBrush::Stock(NULL_BRUSH) : &brush);
            c.dc.Rectangle(r);
            // The stock objects replace the local pen and brush before those are destroyed at the
            // end of this round.
            c.dc.SelectObject(CPen::Stock(BLACK_PEN));
            c.dc.SelectObject(CBrush::Stock(WHITE_BRUSH));
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    if (clipped && (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom))
                        continue;
                    // For widths 1 and 2 every column is an edge, so such bars are all pen and no
                    // brush.
                    const bool edge = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
                    if (edge || !hollow)
                        expected.dc.SetPixel(x, y, edge ? kRed : kBlue);
                }
            ASSERT_EQ(c.Pixels(), expected.Pixels()) << "width " << width << (clipped ? ", clipped" : "")
                                                     << (hollow ? ", hollow" : "");
        }
}

// A pixel changes only if it lies in the clip and its source, found by stepping back by the
// offset, lies in both the scroll rectangle and the clip. Otherwise it keeps its old colour, so
// the strip left behind by the move is not erased.
TEST(DeviceContext, ScrollMovesOnlyWithinScrollAndClipRectangles)
{
    struct Case { int dx, dy; };
    const Case cases[] = {{5, 0}, {-5, 0}, {0, 3}, {0, -3}, {4, -2}, {-3, 6}, {40, 0}};
    const RECT scroll{5, 4, 35, 26};
    // The clip begins two rows above the scroll rectangle, which tells apart the rule for targets
    // from the rule for sources. With the offset (0, -3) the pixel (10, 2) is outside the scroll
    // rectangle and still receives the one from (10, 5). With (40, 0) no source is inside, and
    // nothing moves.
    const RECT clip{8, 2, 30, 22};
    for (Case k : cases) {
        Canvas c(40, 30);
        c.Noise(11);
        std::vector<COLORREF> before = c.Pixels();
        c.dc.ScrollDC(k.dx, k.dy, &scroll, &clip);
        std::vector<COLORREF> after = c.Pixels();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                int sx = x - k.dx, sy = y - k.dy;
                bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                bool fromInside = sx >= std::max(scroll.left, clip.left) && sx < std::min(scroll.right, clip.right) &&
                                  sy >= std::max(scroll.top, clip.top) && sy < std::min(scroll.bottom, clip.bottom);
                // The source index is only used when fromInside holds, so a negative sx or sy
                // never reaches the vector.
                COLORREF want = inClip && fromInside ? before[sy * 40 + sx] : before[y * 40 + x];
                ASSERT_EQ(after[y * 40 + x], want) << "d=" << k.dx << "," << k.dy << " at " << x << "," << y;
            }
    }
}

TEST(DeviceContext, OpaqueTextBoxSitsOnItsReferencePointByAlignment)
{
    LOGFONTW lf;
    lf.lfHeight = -16;
    lf.lfWeight = 400;
    lf.lfCharSet = 128;
    lf.lfPitchAndFamily = 17;
    platform::SetFaceName(lf, "ＭＳ ゴシック");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    struct Case { unsigned align; };
    const Case cases[] = {{TA_LEFT | TA_TOP}, {TA_RIGHT | TA_TOP}, {TA_CENTER | TA_TOP},
                          {TA_LEFT | TA_BOTTOM}, {TA_RIGHT | TA_BASELINE}, {TA_CENTER | TA_BOTTOM}};
    for (Case k : cases) {
        Canvas c(200, 100);
        c.dc.SelectObject(&font);
        // With an opaque background the whole text box is painted, so the ink box measures the box
        // and not the glyphs. The spaces at both ends of the text leave background at the corners.
        c.dc.SetBkMode(OPAQUE);
        c.dc.SetBkColor(kGreen);
        c.dc.SetTextColor(kRed);
        c.dc.SetTextAlign(k.align);
        const std::string text = " -12.5 ド ";
        SIZE ext = c.dc.GetTextExtent(text);
        TEXTMETRICW tm;
        c.dc.GetTextMetrics(&tm);
        c.dc.TextOut(100, 50, text);
        RECT ink = InkBox(c, kWhite);
        // Right is 2 and centre is 6, so they share a bit, and the masked value must be compared
        // as a whole. The same goes for bottom, 8, and baseline, 24, in the next line. For an
        // extent of 80 the box starts at 20 when right-aligned, at 60 when centred and at 100 when
        // left-aligned.
        int left = (k.align & 6) == TA_RIGHT ? 100 - ext.cx : (k.align & 6) == TA_CENTER ? 100 - ext.cx / 2 : 100;
        int top = (k.align & 24) == TA_BOTTOM ? 50 - tm.tmHeight : (k.align & 24) == TA_BASELINE ? 50 - tm.tmAscent : 50;
        EXPECT_EQ(ink.left, left) << k.align;
        EXPECT_EQ(ink.right, left + ext.cx) << k.align;
        EXPECT_EQ(ink.top, top) << k.align;
        EXPECT_EQ(ink.bottom, top + tm.tmHeight) << k.align;
        EXPECT_EQ(c.dc.GetPixel(ink.left, ink.top), kGreen);
    }
    // Transparent text leaves the background between the glyphs.
    Canvas t(200, 100);
    t.dc.SelectObject(&font);
    t.dc.SetBkMode(TRANSPARENT);
    t.dc.SetTextColor(kRed);
    t.dc.TextOut(10, 10, "8");
    EXPECT_EQ(t.dc.GetPixel(10, 10), kWhite);
    EXPECT_GT(InkBox(t, kWhite).right, 10);
}

// Labels mix Latin, full-width and half-width characters, and their cells only line up if a single
// face draws them all. The first half asks Pango which family serves each character; the second
// half measures and draws real labels.
TEST(DeviceContext, TheStoredJapaneseFaceIsOneMonospacedFaceThatDrawsLatinAndJapanese)
{
    LOGFONTW lf;
    lf.lfHeight = -16;
    lf.lfCharSet = 128;
    lf.lfPitchAndFamily = 17;
    platform::SetFaceName(lf, "ＭＳ ゴシック");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    PangoFontset* set = pango_context_load_fontset(platform::TextLayouts::Context(), font.Description(),
                                                   font.Language());
    ASSERT_NE(set, nullptr);
    // Looks up the font that the set picks for one character and returns its family name. The name
    // belongs to the description, so it is copied into a string before the description is freed.
    // The lambda holds only a plain pointer to the set and must not be called after the set is
    // released below.
    auto familyOf = [set](char32_t c) {
        PangoFont* glyphs = pango_fontset_get_font(set, c);
        PangoFontDescription* d = pango_font_describe(glyphs);
        std::string family = pango_font_description_get_family(d);
        pango_font_description_free(d);
        g_object_unref(glyphs);
        return family;
    };
    const std::string face = familyOf(U'ド');
    EXPECT_NE(face.find("CJK"), std::string::npos) << face;
    for (char32_t c : {U'A', U'1', U'-', U'ﾚ'})
        EXPECT_EQ(familyOf(c), face) << "one face draws every label character";
    g_object_unref(set);

    // Every label is as wide as the cells the graph reserves for it (full-width characters take
    // two), and its ink stays inside them.
    TEXTMETRICW tm;
    Canvas probe(10, 10);
    probe.dc.SelectObject(&font);
    probe.dc.GetTextMetrics(&tm);
    // A cell is half the 16 pixels of the font height, and a full-width character takes two cells,
    // 16 pixels.
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    struct Label {
        const char* text;
        int cells;
    } labels[] = {{"Channel-1", 9}, {"-100.0", 6}, {"1.5K", 4}, {"Lissajous's Figures", 19}, {"ド#4", 4}, {"ﾌｧ", 2}, {"dB", 2}};
    // For "ド#4" the four cells span 32 pixels, so text placed at column 20 must keep its ink from
    // 20 up to 52. Its right end must also lie beyond 20 + 3 * 8 = 44, which fails if the
    // characters are drawn narrower than the cells measured for them.
    for (const Label& l : labels) {
        SCOPED_TRACE(l.text);
        Canvas c(400, 60, kWhite);
        c.dc.SelectObject(&font);
        c.dc.SetBkMode(TRANSPARENT);
        c.dc.SetTextColor(0x000000);
        EXPECT_EQ(c.dc.GetTextExtent(l.text).cx, l.cells * tm.tmAveCharWidth);
        c.dc.TextOut(20, 10, l.text);
        RECT ink = InkBox(c, kWhite);
        EXPECT_GE(ink.left, 20);
        EXPECT_LE(ink.right, 20 + l.cells * tm.tmAveCharWidth);
        EXPECT_GT(ink.right, 20 + (l.cells - 1) * tm.tmAveCharWidth) << "the last character fills the last cell";
        EXPECT_GE(ink.top, 10);
        EXPECT_LE(ink.bottom, 10 + tm.tmHeight);
    }
}

// The block at (2,1) in the source lands at (5,4), so each target pixel in it comes from three
// columns left and three rows up. Everything outside the 10 by 8 block must stay white.
TEST(DeviceContext, BlockTransferCopiesExactly)
{
    Canvas src(30, 20);
    src.Noise(3);
    Canvas dst(30, 20);
    dst.dc.BitBlt(5, 4, 10, 8, &src.dc, 2, 1, SRCCOPY);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            bool in = x >= 5 && x < 15 && y >= 4 && y < 12;
            ASSERT_EQ(dst.dc.GetPixel(x, y), in ? src.dc.GetPixel(x - 3, y - 3) : kWhite);
        }
}

TEST(DeviceContext, WindowPictureAsksOnceForARepaintAndShowsItsPixels)
{
    std::recursive_mutex lock;
    int requests = 0;
    CWindowPicture picture([&] { ++requests; });
    picture.Resize(50, 40, 0x808040);
    CDC* dc = picture.GetDC();
    EXPECT_EQ(dc->GetKind(), CDC::Kind::Window);
    dc->FillSolidRect(10, 10, 5, 5, kRed);
    dc->Flush();
    dc->Flush();
    // Two flushes give one request: while a request is waiting for its Paint, a further Flush adds
    // none. After Paint the next Flush asks again.
    EXPECT_EQ(requests, 1);
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 50, 40);
    cairo_t* cr = cairo_create(screen);
    picture.Paint(cr, lock);
    cairo_destroy(cr);
    // Cairo needs the flush before the surface's memory is read directly.
    cairo_surface_flush(screen);
    const testsupport::PicturePixels pixels(screen);
    EXPECT_EQ(pixels.At(12, 12), 0xFF0000u);   // red, as x8r8g8b8
    // The fill 0x808040 has blue 80, green 80 and red 40 in hexadecimal, which reads 0x408080 with
    // red in front.
    EXPECT_EQ(pixels.At(30, 30), 0x408080u);
    cairo_surface_destroy(screen);
    dc->Flush();
    EXPECT_EQ(requests, 2);
    // A resize keeps what still fits.
    picture.Resize(30, 60, 0);
    EXPECT_EQ(picture.GetDC()->GetPixel(12, 12), kRed);
    EXPECT_EQ(picture.GetDC()->GetPixel(5, 50), 0u);
}

TEST(DeviceContext, PicturesHaveNoAttributeContextAndBecomeSvg)
{
    CMetaFileDC meta;
    ASSERT_TRUE(meta.Create(1600, 800));
    EXPECT_FALSE(meta.HasAttribDC());
    EXPECT_FALSE(meta.IsPrinting());
    DrawEverything(meta);
    meta.TextOut(100, 100, "Channel-1 ド");
    auto picture = meta.Close();
    ASSERT_TRUE(picture);
    std::string svg = picture->ToSvg(160, 80);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // A width of 160 mm is 160 / 25.4 * 72 = 453.54 points.
    EXPECT_NE(svg.find("453.5"), std::string::npos);

    testsupport::TempDir dir;
    CPrinterDC* printer = nullptr;
    ASSERT_TRUE(CPrinterDC::CreatePdf(printer, dir.File("page.pdf"), 4800, 3300, 600));
    EXPECT_TRUE(printer->IsPrinting());
    EXPECT_TRUE(printer->HasAttribDC());
    EXPECT_EQ(printer->GetDeviceCaps(LOGPIXELSY), 600);
    DrawEverything(*printer);
    // The caller owns the printer context that CreatePdf hands back. It is deleted before the file
    // is opened, so that the check reads the document as it stands once the context is gone.
    delete printer;
    FILE* f = std::fopen(dir.File("page.pdf").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The fifth byte stays zero and ends the string for the comparison after four bytes are read.
    char head[5] = {};
    EXPECT_EQ(std::fread(head, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(head, "%PDF");
}

// Cutting a line must not change its slope or rounding: the part left over has to use the same
// steps as the whole line. Drawing with R2_NOT on white also shows a pixel that is touched twice,
// since it would turn white again.
TEST(DeviceContext, LinesCutByThePictureOrTheClipKeepExactlyTheirPixels)
{
    // Every line drawn on a small picture (and within a clip rectangle) must leave the same pixels
    // as the same line drawn whole on a picture large enough to hold it.
    std::mt19937 rng(9);
    // With the offset of 300 the ends fall between 50 and 590, so the 600 by 600 picture holds
    // every line whole, and (x, y) on the small picture matches (x + 300, y + 300) there.
    std::uniform_int_distribution<int> coord(-250, 290);
    const RECT clip{3, 2, 37, 27};
    for (int k = 0; k < 400; ++k) {
        int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
        if (k % 4 == 0)
            x1 = x0;   // vertical and horizontal ones too
        if (k % 4 == 1)
            y1 = y0;
        for (int rop : {R2_COPYPEN, R2_NOT}) {
            Canvas whole(600, 600);
            Canvas part(40, 30);
            part.dc.SelectClipRect(&clip);
            for (Canvas* c : {&whole, &part}) {
                int o = c == &whole ? 300 : 0;
                CPen pen(PS_SOLID, 1, kRed);
                c->dc.SelectObject(&pen);
                c->dc.SetROP2(rop);
                c->dc.MoveTo(x0 + o, y0 + o);
                c->dc.LineTo(x1 + o, y1 + o);
                c->dc.SelectObject(CPen::Stock(BLACK_PEN));
            }
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    COLORREF want = inClip ? whole.dc.GetPixel(x + 300, y + 300) : kWhite;
                    ASSERT_EQ(part.dc.GetPixel(x, y), want)
                        << "line " << x0 << "," << y0 << " - " << x1 << "," << y1 << " at " << x << "," << y;
                }
        }
    }
    // Ends a billion pixels away cost no more than a line across the picture.
    Canvas c(50, 50);
    // The ends are 2,000,000,000 columns apart, which fits in 32 bits, but twice that does not, so
    // the stepping needs wider arithmetic. The line passes half way between rows 25 and 26 near
    // column 0, hence either row is accepted below. The second line passes far to the left of the
    // picture and must leave no mark in it.
    c.dc.MoveTo(-1000000000, 25);
    c.dc.LineTo(1000000000, 26);
    c.dc.MoveTo(25, -1000000000);
    c.dc.LineTo(-1000000000, 1000000000);
    EXPECT_TRUE(c.dc.GetPixel(10, 25) != kWhite || c.dc.GetPixel(10, 26) != kWhite);
    EXPECT_EQ(c.dc.GetPixel(30, 24), kWhite);
}

TEST(DeviceContext, SteepStepsToTheNextColumnLeaveTheGeneralWalksPixels)
{
    // Solid pens take a short way for one-column steps; the inverting pen walks every line. Both
    // must touch the same pixels, cut by the picture and the clip or not.
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> coord(-20, 60);
    const RECT clip{3, 2, 37, 27};
    for (int k = 0; k < 600; ++k) {
        const int x0 = coord(rng), y0 = coord(rng), y1 = coord(rng);
        // Odd rounds step one column right and even rounds one column left, while the rows can
        // differ by up to 80, far more than the picture is high.
        const int x1 = x0 + (k % 2 ? 1 : -1);
        Canvas solid(40, 30), walked(40, 30);
        for (Canvas* c : {&solid, &walked}) {
            if (k % 3 == 0)
                c->dc.SelectClipRect(&clip);
            CPen pen(PS_SOLID, 1, kRed);
            c->dc.SelectObject(&pen);
            // The inverted line is black on white, so red on one canvas must match black on the
            // other. A pixel the walk touched twice would be white again and fail the comparison.
            c->dc.SetROP2(c == &solid ? R2_COPYPEN : R2_NOT);
            c->dc.MoveTo(x0, y0);
            c->dc.LineTo(x1, y1);
            c->dc.SelectObject(CPen::Stock(BLACK_PEN));
        }
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(solid.dc.GetPixel(x, y) == kRed, walked.dc.GetPixel(x, y) == 0x000000)
                    << "line " << x0 << "," << y0 << " - " << x1 << "," << y1 << " at " << x << "," << y;
    }
}

TEST(DeviceContext, APolylineLeavesThePixelsOfItsSegmentsDrawnOneByOne)
{
    // Curves of many points per column go down a shorter way than their segments one by one; the
    // pixels must be the same, cut by the picture and the clip or not, back and forth over columns.
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> y(-15, 45), step(-1, 2), pick(0, 9);
    const RECT clip{3, 2, 37, 27};
    for (int k = 0; k < 300; ++k) {
        // The path may start left of the picture or above or below it, so it can also enter from
        // outside.
        std::vector<POINT> path{POINT{std::uniform_int_distribution<int>(-5, 10)(rng), y(rng)}};
        for (int n = 0; n < 60; ++n) {
            const int r = pick(rng);
            // Mostly the same column or the next, now and then a jump or a flat run.
            const int dx = r < 4 ? 0 : r < 8 ? step(rng) : std::uniform_int_distribution<int>(-8, 8)(rng);
            path.push_back(POINT{path.back().x + dx, r == 9 ? path.back().y : y(rng)});
        }
        Canvas polyline(40, 30), segments(40, 30);
        for (Canvas* c : {&polyline, &segments}) {
            if (k % 3 == 0)
                c->dc.SelectClipRect(&clip);
            CPen pen(PS_SOLID, 1, kRed);
            c->dc.SelectObject(&pen);
            if (c == &polyline) {
                c->dc.Polyline(path.data(), static_cast<int>(path.size()));
            } else {
                // LineTo goes on from where the last one ended, so a single MoveTo joins all the
                // segments just as Polyline does.
                c->dc.MoveTo(path[0].x, path[0].y);
                for (size_t i = 1; i < path.size(); ++i)
                    c->dc.LineTo(path[i].x, path[i].y);
            }
            c->dc.SelectObject(CPen::Stock(BLACK_PEN));
        }
        ASSERT_EQ(polyline.Pixels(), segments.Pixels()) << "path " << k;
    }
}

// Drawing is recorded for two readers who clear their marks separately: one lays back a kept
// background, the other brings changes to the screen. Marks may cover more than what changed, but
// never less.
TEST(DeviceContext, EveryChangedPixelIsMarkedForBothReaders)
{
    // One operation at a time on a noisy window picture: a pixel that changed and lies outside
    // the marks would be left stale by a restore of what was drawn over, or never reach the screen.
    CWindowPicture picture([] {});
    picture.Resize(200, 150, 0);
    CDC& dc = *picture.GetDC();
    std::mt19937 rng(7);
    // Over noise nearly every pixel drawn gets a new colour. On a plain picture, drawing in the
    // colour already there would hide a missing mark.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            dc.SetPixel(x, y, rng() & 0xFFFFFF);
    CPen thin(PS_SOLID, 1, kRed), dotted(PS_DOT, 1, kGreen), wide(PS_SOLID, 5, kBlue);
    CBrush brush(kBlue);
    dc.SelectObject(&brush);
    CFont turned;
    LOGFONTW lf;
    lf.lfHeight = -14;
    lf.lfEscapement = 900;
    ASSERT_TRUE(turned.CreateFontIndirect(&lf));
    Canvas source(40, 30);
    source.Noise(9);
    // The steps run in order on one context and inherit its state: the line from far outside and
    // the steep curve use the thin pen selected by the first step. Steps that change the pen, the
    // raster operation or the font put back what later ones need.
    struct Step {
        const char* what;
        std::function<void()> draw;
    } steps[] = {
        {"lines in every direction", [&] {
             dc.SelectObject(&thin);
             for (int a = 0; a < 360; a += 11) {
                 dc.MoveTo(100, 75);
                 dc.LineTo(100 + static_cast<int>(90 * std::cos(a * M_PI / 180)), 75 + static_cast<int>(70 * std::sin(a * M_PI / 180)));
             }
         }},
        {"a line from far outside", [&] { dc.MoveTo(-5000, -3000); dc.LineTo(5000, 3100); }},
        {"a curve of steep steps", [&] {
             // The sine climbs by up to about 60 * 0.3 = 18 rows per column, so the curve is made
             // of steep one-column steps between rows 15 and 135.
             std::vector<POINT> curve;
             for (int x = 3; x < 197; ++x)
                 curve.push_back(POINT{x, 75 + static_cast<int>(60 * std::sin(x * 0.3))});
             dc.Polyline(curve.data(), static_cast<int>(curve.size()));
         }},
        {"dotted and inverted lines", [&] {
             dc.SelectObject(&dotted);
             dc.MoveTo(10, 140);
             dc.LineTo(190, 20);
             dc.SelectObject(&thin);
             dc.SetROP2(R2_NOT);
             dc.MoveTo(150, 5);
             dc.LineTo(20, 100);
             dc.Rectangle(30, 30, 60, 70);
             // Without this the shapes of the following steps would be inverted instead of
             // painted.
             dc.SetROP2(R2_COPYPEN);
         }},
        {"a wide pen", [&] {
             dc.SelectObject(&wide);
             POINT zig[] = {{20, 20}, {180, 40}, {30, 130}};
             dc.Polyline(zig, 3);
             dc.MoveTo(190, 10);
             dc.LineTo(170, 140);
             dc.SelectObject(&thin);
         }},
        {"rectangles, fills and a polygon", [&] {
             dc.Rectangle(5, 5, 40, 30);
             dc.Rectangle(20, 60, 190, 120);
             dc.FillSolidRect(150, 100, 30, 40, kGreen);
             POINT tri[] = {{100, 10}, {190, 140}, {10, 120}};
             dc.Polygon(tri, 3);
         }},
        {"text, level and turned", [&] {
             dc.SetBkMode(OPAQUE);
             dc.SetTextAlign(TA_CENTER | TA_BASELINE);
             dc.TextOut(100, 75, "Wg-12.5 dB");
             CFont* old = dc.SelectObject(&turned);
             dc.TextOut(30, 120, "dB");
             dc.SelectObject(old);
         }},
        {"a block transfer and a scroll", [&] {
             dc.BitBlt(150, 110, 40, 30, &source.dc, 0, 0, SRCCOPY);
             // The same rectangle serves as scroll area and clip, so pixels pushed over its edge
             // are dropped.
             RECT part{20, 20, 120, 100};
             dc.ScrollDC(7, -5, &part, &part);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Both readers are emptied before the step, so that the marks found afterwards come from
        // this step alone.
        dc.Changes(CDC::ChangeReader::KeptBackground).Clear();
        picture.TakeChangedRect();
        std::vector<COLORREF> before;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                before.push_back(dc.GetPixel(x, y));
        s.draw();
        std::vector<bool> marked(before.size());
        // The marks arrive as rectangles with right and bottom left out. They are spread over one
        // flag per pixel, so that the check below does not depend on how they were divided.
        dc.Changes(CDC::ChangeReader::KeptBackground).ForEachBand(RECT{0, 0, 200, 150}, [&](const RECT& r) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    marked[y * 200 + x] = true;
        });
        const RECT box = picture.TakeChangedRect();
        int changed = 0, unmarked = 0, outsideBox = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                if (dc.GetPixel(x, y) == before[y * 200 + x])
                    continue;
                ++changed;
                unmarked += !marked[y * 200 + x];
                outsideBox += x < box.left || x >= box.right || y < box.top || y >= box.bottom;
            }
        // Without this check a step that drew nothing would pass, having no changed pixel to miss.
        EXPECT_GT(changed, 0);
        EXPECT_EQ(unmarked, 0);
        EXPECT_EQ(outsideBox, 0);
    }
    // A new size is all new to the screen.
    picture.Resize(120, 90, 0);
    const RECT all = picture.TakeChangedRect();
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.top, 0);
    EXPECT_EQ(all.right, 120);
    EXPECT_EQ(all.bottom, 90);
    // Taking the rectangle also empties it, so a second call with no drawing in between returns
    // nothing.
    EXPECT_EQ(picture.TakeChangedRect().right, 0);
}

TEST(DeviceContext, LayingBackOnlyTheMarkedPixelsRestoresThePicture)
{
    CWindowPicture picture([] {});
    picture.Resize(100, 80, 0);
    CDC& dc = *picture.GetDC();
    std::mt19937 rng(3);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            dc.SetPixel(x, y, rng() & 0xFFFFFF);
    const RECT area{5, 4, 95, 76};
    std::vector<uint32_t> kept;
    // The copy must be taken before anything is drawn, and the marks cleared after the noise, so
    // that they name just the pixels drawn over since the copy.
    ASSERT_TRUE(dc.CopyPixelsOut(area, kept));
    std::vector<COLORREF> original;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            original.push_back(dc.GetPixel(x, y));
    PixelDamage& drawnOver = dc.Changes(CDC::ChangeReader::KeptBackground);
    drawnOver.Clear();
    CPen pen(PS_SOLID, 1, kWhite);
    dc.SelectObject(&pen);
    // The curve and the filled block both lie inside the copied area. Anything drawn outside it
    // could not be laid back, and the comparison covers the whole picture.
    POINT curve[] = {{10, 10}, {40, 70}, {41, 12}, {90, 60}};
    dc.Polyline(curve, 4);
    dc.FillSolidRect(60, 8, 20, 10, kWhite);
    ASSERT_TRUE(dc.CopyPixelsIn(area, kept, drawnOver));
    int differing = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            differing += dc.GetPixel(x, y) != original[y * 100 + x];
    EXPECT_EQ(differing, 0);
    // Marks of another size are no guide to this picture.
    PixelDamage other;
    // The marks are 50 wide and the picture 100, so the call must refuse with false.
    other.Reset(50, 80);
    EXPECT_FALSE(dc.CopyPixelsIn(area, kept, other));
}

// A stored escapement is an angle in tenths of a degree: whole turns more or less, up to the
// most negative number the field holds, turn the text the same way.
TEST(DeviceContext, AnyStoredEscapementTurnsTextByItsAngle)
{
    struct Case {
        int32_t stored, same;
    };
    // The lowest 32-bit number is -2147483648 = -596523 * 3600 - 848, so it turns the text like
    // -848. Its positive counterpart does not fit in 32 bits, so it cannot simply be negated. The
    // other two are one turn too many, 4500 for 900, and two turns too few, -7650 for -450.
    const Case cases[] = {{std::numeric_limits<int32_t>::min(), -848}, {3600 + 900, 900}, {-7200 - 450, -450}};
    for (const Case& k : cases) {
        std::vector<COLORREF> pictures[2];
        for (int i = 0; i < 2; ++i) {
            LOGFONTW lf;
            lf.lfHeight = -14;
            lf.lfEscapement = i ? k.stored : k.same;
            CFont font;
            ASSERT_TRUE(font.CreateFontIndirect(&lf));
            Canvas c(120, 120);
            c.dc.SelectObject(&font);
            c.dc.SetBkMode(OPAQUE);
            c.dc.SetBkColor(kGreen);
            c.dc.SetTextColor(kRed);
            c.dc.TextOut(60, 60, "Ab-12");
            pictures[i] = c.Pixels();
        }
        EXPECT_TRUE(pictures[0] == pictures[1]) << "escapement " << k.stored;
    }
}
