/*
 * Draws lines, bars, polygons, text and copied pictures in the manner of a GDI device context on
 * top of cairo. Bind is the centre: it takes a surface with its cairo context, decides whether
 * pixels can be written directly, and carries the clip over. Thin lines and small fills then go
 * straight into m_pixels, while wide pens, large areas, text and vector targets go through cairo.
 * Direct writes lie between BeginPixels and EndPixels, and changed areas are marked through Touch
 * or m_changes. LineTo, Polyline, FillRect and others also append to m_log when one is set.
 */
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <pango/pangocairo.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/LargePages.h"
#include "platform/gdi/TextLayouts.h"

namespace platform {
namespace {

// COLORREF keeps red in its low byte and the surface keeps blue there, so the two change places:
// RGB(1, 2, 3) is 0x030201 and becomes the pixel 0x010203.
uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

COLORREF FromPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// p[0 .. n - 1] := rgb, four pixels a store (the last four once more, over pixels already set):
// the rows of the narrow bars and fills are a few pixels to a few dozen long.
void FillPixels(uint32_t* p, int n, uint32_t rgb)
{
#if defined(__SSE2__)
    if (n >= 4) {
        const __m128i v = _mm_set1_epi32(static_cast<int>(rgb));
        int i = 0;
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
        if (i < n)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), v);
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
        p[i] = rgb;
}

// Rectangles that do not meet give a width or height of zero, not a negative one, so the result
// can serve as a clip: 0..10 with 20..30 gives left 20 and right 20.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Normalized(int l, int t, int r, int b)
{
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// Below these sizes a fill on pixels is written row by row here; larger ones go to pixman through
// cairo, which fills wide rows faster.
constexpr int64_t kOwnFillArea = 16384;
constexpr int kOwnFillWidth = 64;

// Cairo holds coordinates in 24.8 fixed point; geometry is cut to a box well inside that range
// (and far outside any page) before it reaches cairo.
constexpr double kVectorLimit = 1e6;

double Limit(double v) { return std::clamp(v, -kVectorLimit, kVectorLimit); }

// Liang-Barsky: cuts the segment to the limit box; false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1)
{
    // A point of the segment is start + t * (dx, dy) with t from 0 to 1. Each pass handles one
    // side of the box: with p[i] negative the segment enters there and t0 may rise, with p[i]
    // positive it leaves and t1 may fall. From (0, 0) to (4000000, 0) the right side gives 1000000
    // / 4000000, so t1 is 0.25 and the end becomes 1000000.
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + kVectorLimit, kVectorLimit - x0, y0 + kVectorLimit, kVectorLimit - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side there is no crossing to divide for; the start alone tells whether
        // the segment lies outside.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1)
            return false;
    }
    // The new start waits in ax and ay because the end is still computed from the old x0 and y0.
    double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

// Skips the continuation bytes of UTF-8, whose top bits are 10, so a two-byte letter counts once.
// MeasureText multiplies the count by the fixed cell width.
int CountChars(const std::string& utf8)
{
    int n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

DrawOp MakeOp(DrawOp::Kind kind, int x1, int y1, int x2, int y2, COLORREF color, int rop)
{
    DrawOp op;
    op.kind = kind;
    op.x1 = x1;
    op.y1 = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = color;
    op.rop = rop;
    return op;
}

} // namespace

CDC::~CDC() { Release(); }

void CDC::Release()
{
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_cr = nullptr;
    m_surface = nullptr;
    m_pixels = nullptr;
}

// Takes over one reference to surface and one to cr, which Release gives back. Callers take those
// references before the call, which also keeps a surface alive when the same one is bound again
// and Release drops the old hold. Line and antialiasing settings are made here because a new cairo
// context starts with cairo's defaults.
void CDC::Bind(cairo_surface_t* surface, cairo_t* cr, Kind kind, int width, int height)
{
    Release();
    m_kind = kind;
    m_surface = surface;
    m_cr = cr;
    m_width = width;
    m_height = height;
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
    if (kind != Kind::Printer && kind != Kind::Picture && surface &&
        cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
        (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ||
         cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32)) {
        // Pending cairo drawing must be finished before the memory is used directly. The stride
        // comes in bytes and is kept in pixels. The size is cut to the real image, so that a test
        // against m_width and m_height is enough before a write.
        cairo_surface_flush(surface);
        m_pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        m_stride = cairo_image_surface_get_stride(surface) / 4;
        m_width = std::min(width, cairo_image_surface_get_width(surface));
        m_height = std::min(height, cairo_image_surface_get_height(surface));
    }
    // The clip outlives a change of target and is cut to the new size, since the pixel loops take
    // their bounds from m_clip alone when there is one.
    if (m_hasClip)
        m_clip = Intersect(m_clip, RECT{0, 0, m_width, m_height});
    ApplyClip();
    for (PixelDamage& d : m_changes)
        d.Reset(m_pixels ? m_width : 0, m_pixels ? m_height : 0);
}

// Marks the box around the points, grown by spread on every side. The extra 1 makes right and
// bottom exclusive: (2, 3) and (5, 3) with spread 1 mark 1, 2, 7, 5. The sums are made in 64 bits
// and cut to 2^30 either way, since coordinates near the ends of int would overflow.
void CDC::TouchPoints(const POINT* points, int count, int spread)
{
    if (!m_pixels || count <= 0)
        return;
    int64_t l = points[0].x, r = l, t = points[0].y, b = t;
    for (int i = 1; i < count; ++i) {
        l = std::min<int64_t>(l, points[i].x);
        r = std::max<int64_t>(r, points[i].x);
        t = std::min<int64_t>(t, points[i].y);
        b = std::max<int64_t>(b, points[i].y);
    }
    auto cut = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 30), 1 << 30)); };
    Touch(cut(l - spread), cut(t - spread), cut(r + spread + 1), cut(b + spread + 1));
}

int CDC::CreateCompatibleDC(CDC*)
{
    m_bitmap = CBitmap::Stock();
    cairo_surface_t* s = cairo_surface_reference(m_bitmap->Surface());
    Bind(s, cairo_create(s), Kind::Memory, 1, 1);
    return 1;
}

void CDC::DeleteDC()
{
    Release();
    m_kind = Kind::None;
    m_bitmap = nullptr;
    m_width = m_height = 0;
}

void CDC::AttachSurface(cairo_surface_t* surface, Kind kind, int width, int height)
{
    cairo_surface_reference(surface);
    Bind(surface, cairo_create(surface), kind, width, height);
}

void CDC::AttachCairo(cairo_t* cr, Kind kind, int width, int height)
{
    // Both references are taken before Bind, whose Release could otherwise drop the last hold on
    // cr when the same one is attached again.
    cairo_reference(cr);
    cairo_surface_t* s = cairo_surface_reference(cairo_get_target(cr));
    Bind(s, cr, kind, width, height);
}

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX: return m_dpiX;
    case LOGPIXELSY: return m_dpiY;
    case HORZRES: return m_width;
    case VERTRES: return m_height;
    default: return 0;
    }
}

// The pen's values are copied, so a later change to the pen shows only after it is selected again.
// A missing or uncreated pen returns null and leaves the selection as it was. The dot pattern
// restarts with the new pen. Brushes are copied and refused in the same way.
CPen* CDC::SelectObject(CPen* pen)
{
    CPen* old = m_pen;
    if (!pen || !pen->IsCreated())
        return nullptr;
    m_pen = pen;
    m_penStyle = pen->Style();
    m_penWidth = pen->Width();
    m_penColor = pen->Color();
    m_dotPhase = 0;
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    CBrush* old = m_brush;
    if (!brush || !brush->IsCreated())
        return nullptr;
    m_brush = brush;
    m_brushNull = brush->IsNull();
    m_brushColor = brush->Color();
    return old;
}

CFont* CDC::SelectObject(CFont* font)
{
    CFont* old = m_font ? m_font : CFont::Stock();
    if (!font || !font->IsCreated())
        return nullptr;
    // Null stands for the stock font, and the text methods fall back to it themselves.
    m_font = font == CFont::Stock() ? nullptr : font;
    return old;
}

// Works on memory contexts alone, with a bitmap that has a surface. The reference taken here keeps
// the pixels alive if the bitmap is dropped while selected; GiveSurface then sees a count above 1
// and does not pool a surface that is still drawn on.
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (m_kind != Kind::Memory || !bitmap || !bitmap->Surface())
        return nullptr;
    CBitmap* old = m_bitmap;
    m_bitmap = bitmap;
    cairo_surface_t* s = cairo_surface_reference(bitmap->Surface());
    Bind(s, cairo_create(s), Kind::Memory, bitmap->Width(), bitmap->Height());
    return old;
}

void CDC::SelectStockObject(int which)
{
    switch (which) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: SelectObject(CPen::Stock(which)); break;
    default: SelectObject(CBrush::Stock(which)); break;
    }
}

// The swap stores the new value and leaves the old one in the parameter, which is returned; the
// four setters below do the same.
COLORREF CDC::SetTextColor(COLORREF c) { std::swap(m_textColor, c); return c; }
COLORREF CDC::SetBkColor(COLORREF c) { std::swap(m_bkColor, c); return c; }
int CDC::SetBkMode(int mode) { std::swap(m_bkMode, mode); return mode; }
unsigned CDC::SetTextAlign(unsigned align) { std::swap(m_textAlign, align); return align; }
int CDC::SetROP2(int rop) { std::swap(m_rop, rop); return rop; }

void CDC::Log(DrawOp op)
{
    if (m_log)
        m_log->push_back(std::move(op));
}

// --- clipping and pixel access ---

void CDC::ApplyClip()
{
    if (!m_cr)
        return;
    // Cairo can only narrow a clip, so the old one is removed before the new rectangle is set.
    cairo_reset_clip(m_cr);
    if (m_hasClip) {
        cairo_rectangle(m_cr, m_clip.left, m_clip.top, m_clip.right - m_clip.left, m_clip.bottom - m_clip.top);
        cairo_clip(m_cr);
    }
}

// Without a clip the whole target counts as the old one, so the result stays inside the target.
// Returns 1 when nothing is left, otherwise 2.
int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    RECT r = Normalized(left, top, right, bottom);
    m_clip = Intersect(m_hasClip ? m_clip : RECT{0, 0, m_width, m_height}, r);
    m_hasClip = true;
    ApplyClip();
    return Empty(m_clip) ? 1 : 2;
}

// Replaces the clip instead of narrowing it; null removes it. The cut to the target is needed
// because the pixel loops index m_pixels by the clip without another bounds test.
void CDC::SelectClipRect(const RECT* r)
{
    m_hasClip = r != nullptr;
    if (r)
        m_clip = Intersect(Normalized(r->left, r->top, r->right, r->bottom), RECT{0, 0, m_width, m_height});
    ApplyClip();
}

// Makes cairo finish drawing it may still hold back, so that direct access to m_pixels sees the
// current picture and keeps its place in the order.
void CDC::BeginPixels()
{
    cairo_surface_flush(m_surface);
}

// Tells cairo that the memory was changed directly; otherwise it could go on using cached
// contents. Reading alone does not need this.
void CDC::EndPixels()
{
    cairo_surface_mark_dirty(m_surface);
}

void CDC::PutPixel(int x, int y, uint32_t rgb)
{
    // The phase advances before the bounds tests, so pixels that fall outside still count and the
    // dots do not shift with the clip. Even phases draw, odd ones are skipped.
    if (m_penStyle == PS_DOT && (m_dotPhase++ & 1))
        return;
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    if (m_hasClip && (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom))
        return;
    uint32_t& p = m_pixels[static_cast<size_t>(y) * m_stride + x];
    p = m_rop == R2_NOT ? (p ^ 0x00FFFFFF) : rgb;
}

// Bresenham's walk from the first point toward the second; the second point itself is left out,
// so joined segments touch every pixel once. Only the steps whose major coordinate lies inside the
// clip are walked (entered at the exact Bresenham position), so a line reaching far outside the
// picture costs no more than one across it.
void CDC::PixelLine(int x0, int y0, int x1, int y1, bool marked)
{
    const uint32_t rgb = ToPixel(m_penColor);
    const int left = m_hasClip ? m_clip.left : 0, right = m_hasClip ? m_clip.right : m_width;
    const int top = m_hasClip ? m_clip.top : 0, bottom = m_hasClip ? m_clip.bottom : m_height;
    // A line wholly on one side of the bounds is dropped before anything is marked. This also
    // leaves the horizontal case below with a row that is inside.
    if ((x0 < left && x1 < left) || (x0 >= right && x1 >= right) || (y0 < top && y1 < top) ||
        (y0 >= bottom && y1 >= bottom))
        return;
    if (!marked)
        for (PixelDamage& d : m_changes)
            d.MarkLine(x0, y0, x1, y1);
    const int64_t dx = std::abs(int64_t(x1) - x0), dy = std::abs(int64_t(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    if (dy == 0 && m_penStyle == PS_SOLID && m_rop != R2_NOT) {
        // The end point is left out in both directions: from x = 5 to x = 2 the range is [3, 6),
        // which gives pixels 5, 4 and 3. A line of no length gives an empty range.
        int a = sx > 0 ? x0 : x1 + 1, b = sx > 0 ? x1 : x0 + 1;   // [a, b)
        a = std::max(a, left);
        b = std::min(b, right);
        if (a < b)
            std::fill_n(m_pixels + static_cast<size_t>(y0) * m_stride + a, b - a, rgb);
        return;
    }
    // Rows [a, b) of column x, clipped.
    auto column = [&](int x, int a, int b) {
        if (x < left || x >= right)
            return;
        a = std::max(a, top);
        b = std::min(b, bottom);
        const ptrdiff_t stride = m_stride;
        uint32_t* p = m_pixels + static_cast<size_t>(std::max(a, 0)) * stride + x;
        for (int y = a; y < b; ++y, p += stride)
            *p = rgb;
    };
    if (dx == 0 && m_penStyle == PS_SOLID && m_rop != R2_NOT) {
        column(x0, sy > 0 ? y0 : y1 + 1, sy > 0 ? y1 : y0 + 1);
        return;
    }
    // A steep step to the next column, as the curves of the displays are made of: the walk below
    // puts its first du / 2 + 1 pixels in the starting column and the rest in the next one.
    if (dx == 1 && dy >= 2 && m_penStyle == PS_SOLID && m_rop != R2_NOT) {
        // From (10, 0) to (11, 5) dy is 5 and split is 3: rows 0 to 2 in column 10, rows 3 and 4
        // in column 11, row 5 left out. SolidPixelPath repeats this split, and the two must agree.
        const int split = static_cast<int>(dy / 2 + 1);
        if (sy > 0) {
            column(x0, y0, y0 + split);
            column(x1, y0 + split, y1);
        } else {
            column(x0, y0 - split + 1, y0 + 1);
            column(x1, y1 + 1, y0 - split + 1);
        }
        return;
    }
    // Along the major axis u (steps i = 0 .. du - 1) the minor offset after i steps is
    // floor((2 dv i + du - 1) / (2 du)).
    const bool xMajor = dx >= dy;
    // For (0, 0) to (5, 2) du is 5 and dv is 2, and the offsets of steps 0 to 4 are 0, 0, 1, 1, 2.
    // The products of long lines outgrow int, hence 64 bits.
    const int64_t du = xMajor ? dx : dy, dv = xMajor ? dy : dx;
    const int su = xMajor ? sx : sy, sv = xMajor ? sy : sx;
    const int64_t u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0;
    const int64_t lo = xMajor ? left : top, hi = xMajor ? right : bottom;   // [lo, hi)
    // The first step inside the bounds of the major axis, and the one after the last. Going up
    // from -3 with bounds [0, 10) this gives 3 and 13, which is then cut to the steps the line
    // has.
    int64_t iFirst = su > 0 ? lo - u0 : u0 - (hi - 1);
    int64_t iEnd = su > 0 ? hi - u0 : u0 - lo + 1;
    iFirst = std::max<int64_t>(iFirst, 0);
    iEnd = std::min<int64_t>(iEnd, du);
    if (iFirst >= iEnd)
        return;
    // The minor coordinate only grows away from v0, so the steps that keep it inside form one range.
    const int64_t vlo = xMajor ? top : left, vhi = xMajor ? bottom : right;
    // An offset on the minor axis is inside when it is at least kMin and less than kMax.
    const int64_t kMin = sv > 0 ? vlo - v0 : v0 - (vhi - 1);
    const int64_t kMax = sv > 0 ? vhi - v0 : v0 - vlo + 1;
    auto firstStepReaching = [&](int64_t target) -> int64_t {   // first i with offset(i) >= target
        if (target <= 0)
            return 0;
        // A level line never gains an offset, so the answer is past its last step; the division
        // below would also be by zero.
        if (dv == 0)
            return du;
        // The offset formula solved for i and rounded up. With du = 5 and dv = 2, target 1 gives 9
        // / 4 = 2 and target 2 gives 19 / 4 = 4, the steps where the offset first becomes 1 and 2.
        return (2 * du * target - du + 1 + 2 * dv - 1) / (2 * dv);
    };
    iFirst = std::max(iFirst, firstStepReaching(kMin));
    iEnd = std::min(iEnd, firstStepReaching(kMax));
    if (iFirst >= iEnd)
        return;
    // k is the minor offset at the first step walked, and err is positive exactly when the next
    // step's offset is one more. Both come from the formula, so a clipped line shows the pixels
    // the full line has there. With du = 5, dv = 2 and iFirst = 0, err starts at 4 - 5 = -1, so
    // step 1 stays in the row.
    int64_t k = (2 * dv * iFirst + du - 1) / (2 * du);
    int64_t err = 2 * dv * (iFirst + 1) - du - 2 * du * k;
    int64_t u = u0 + su * iFirst, v = v0 + sv * k;
    if (m_penStyle != PS_SOLID) {
        // The skipped steps count in the dot pattern as if they had been walked.
        m_dotPhase += static_cast<unsigned>(iFirst);
        for (int64_t i = iFirst; i < iEnd; ++i, u += su) {
            if (xMajor)
                PutPixel(static_cast<int>(u), static_cast<int>(v), rgb);
            else
                PutPixel(static_cast<int>(v), static_cast<int>(u), rgb);
            if (err > 0) {
                v += sv;
                err -= 2 * du;
            }
            err += 2 * dv;
        }
        return;
    }
    // Every pixel of the range lies inside: walk a pointer.
    const int64_t x = xMajor ? u : v, y = xMajor ? v : u;
    uint32_t* p = m_pixels + y * m_stride + x;
    // For a flat line the major step is one pixel and the minor step one row of m_stride pixels;
    // for a steep line it is the other way round.
    const ptrdiff_t stepU = xMajor ? su : ptrdiff_t(su) * m_stride;
    const ptrdiff_t stepV = xMajor ? ptrdiff_t(sv) * m_stride : sv;
    const int64_t n = iEnd - iFirst;
    if (m_rop == R2_NOT) {
        for (int64_t i = 0; i < n; ++i, p += stepU) {
            *p ^= 0x00FFFFFF;
            if (err > 0) {
                p += stepV;
                err -= 2 * du;
            }
            err += 2 * dv;
        }
    } else {
        for (int64_t i = 0; i < n; ++i, p += stepU) {
            *p = rgb;
            if (err > 0) {
                p += stepV;
                err -= 2 * du;
            }
            err += 2 * dv;
        }
    }
}

// The pixels of PixelLine for every segment, each written once: a curve of many bins per column
// is a chain of vertical runs and one-column steps that go over the same column again and again.
// A solid pen that does not invert leaves the same picture whatever the order and the repeats,
// so the runs of one column are gathered into one and filled when the path leaves that column.
void CDC::SolidPixelPath(const POINT* points, int count)
{
    const uint32_t rgb = ToPixel(m_penColor);
    const int left = m_hasClip ? m_clip.left : 0, right = m_hasClip ? m_clip.right : m_width;
    const int top = m_hasClip ? m_clip.top : 0, bottom = m_hasClip ? m_clip.bottom : m_height;
    const ptrdiff_t stride = m_stride;
    int runX = 0, runA = 0, runB = 0;   // rows [runA, runB) of column runX; empty when runA >= runB
    // The runs' rows are marked changed a tile column at a time: the path stays in one for many runs.
    int markTile = -1, markLeft = 0, markRight = 0, markTop = 0, markBottom = 0;
    auto mark = [&] {
        if (markTile >= 0)
            Touch(markLeft, markTop, markRight, markBottom);
    };
    // Writes the waiting run, cut to the clip, and widens the box to be marked. When the run lies
    // in another tile column, the box gathered so far is marked first and a new one starts from
    // this run.
    auto fill = [&] {
        if (runX < left || runX >= right)
            return;
        const int a = std::max(runA, top), b = std::min(runB, bottom);
        if (a >= b)
            return;
        if (runX / PixelDamage::kTileWidth != markTile) {
            mark();
            markTile = runX / PixelDamage::kTileWidth;
            markLeft = markRight = runX;
            markTop = a;
            markBottom = b;
        }
        markLeft = std::min(markLeft, runX);
        markRight = std::max(markRight, runX + 1);
        markTop = std::min(markTop, a);
        markBottom = std::max(markBottom, b);
        uint32_t* p = m_pixels + static_cast<ptrdiff_t>(std::max(a, 0)) * stride + runX;
        for (int y = a; y < b; ++y, p += stride)
            *p = rgb;
    };
    auto add = [&](int x, int a, int b) {
        if (a >= b)
            return;
        // Runs join when they overlap or touch: [2, 5) and [5, 8) become [2, 8). Across a gap the
        // joined run would paint rows that no segment covers, so then the old run is written and
        // the new one waits.
        if (runA < runB && x == runX && a <= runB && b >= runA) {
            runA = std::min(runA, a);
            runB = std::max(runB, b);
            return;
        }
        if (runA < runB)
            fill();
        runX = x;
        runA = a;
        runB = b;
    };
    for (int i = 1; i < count; ++i) {
        const int x0 = points[i - 1].x, y0 = points[i - 1].y, x1 = points[i].x, y1 = points[i].y;
        const int64_t dx = std::abs(int64_t(x1) - x0), dy = std::abs(int64_t(y1) - y0);
        if (dx == 0) {
            add(x0, y0 < y1 ? y0 : y1 + 1, y0 < y1 ? y1 : y0 + 1);
        } else if (dx == 1 && dy <= 1) {
            // Such a step has a single pixel, its start, because the end belongs to the next
            // segment.
            add(x0, y0, y0 + 1);
        } else if (dx == 1) {
            // As PixelLine splits a steep step to the next column.
            const int split = static_cast<int>(dy / 2 + 1);
            if (y0 < y1) {
                add(x0, y0, y0 + split);
                add(x1, y0 + split, y1);
            } else {
                add(x0, y0 - split + 1, y0 + 1);
                add(x1, y1 + 1, y0 - split + 1);
            }
        } else {
            // Drawn at once while a run may still be waiting; with one opaque colour the order
            // makes no difference.
            PixelLine(x0, y0, x1, y1);
        }
    }
    // No later segment pushes out the last run or the last box. The fill comes first because it
    // may still widen that box.
    if (runA < runB)
        fill();
    mark();
}

void CDC::SetSource(COLORREF c)
{
    cairo_set_source_rgb(m_cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

cairo_operator_t CDC::CopyOperator() const
{
    // A colour is opaque, so painting over gives the same; a recorded picture needs it: SVG has
    // no operator that replaces, and its writer would turn the whole picture into one image.
    return m_kind == Kind::Picture ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE;
}

void CDC::StrokeSegment(int x0, int y0, int x1, int y1)
{
    const POINT ends[2] = {{x0, y0}, {x1, y1}};
    TouchPoints(ends, 2, m_penWidth);
    cairo_save(m_cr);
    if (m_rop == R2_NOT) {
        // Difference with white gives 1 - d in each colour channel, the same inversion that the
        // pixel loops make with exclusive or.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
    } else {
        SetSource(m_penColor);
    }
    cairo_set_line_width(m_cr, m_penWidth);
    if (m_penWidth > 1)
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND);
    if (m_penStyle == PS_DOT || m_penStyle == PS_DASH) {
        double d[] = {m_penStyle == PS_DOT ? 1.0 : 6.0, m_penStyle == PS_DOT ? 1.0 : 2.0};
        cairo_set_dash(m_cr, d, 2, 0);
    }
    // Pixel 3 covers 3 to 4, so its centre is 3.5; without the half, a line of width 1 would
    // straddle two rows or columns.
    double ax = x0 + 0.5, ay = y0 + 0.5, bx = x1 + 0.5, by = y1 + 0.5;
    if (ClipSegment(ax, ay, bx, by)) {
        cairo_move_to(m_cr, ax, ay);
        cairo_line_to(m_cr, bx, by);
        cairo_stroke(m_cr);
    }
    cairo_restore(m_cr);
}

// Chooses between direct pixels and cairo for one segment. BeginPixels and EndPixels are left to
// the caller, which then needs them once around a whole batch.
void CDC::Segment(int x0, int y0, int x1, int y1)
{
    if (m_penStyle == PS_NULL || !m_cr)
        return;
    if (PixelTarget() && m_penWidth == 1)
        PixelLine(x0, y0, x1, y1);
    else
        StrokeSegment(x0, y0, x1, y1);
}

// --- lines ---

POINT CDC::MoveTo(int x, int y)
{
    POINT old = m_pos;
    m_pos = POINT{x, y};
    return old;
}

// A one-pixel pen on direct pixels leaves out the end point, and a following LineTo starts by
// drawing it. The position moves, and the line is logged, even when the pen is null.
int CDC::LineTo(int x, int y)
{
    if (m_log)
        Log(MakeOp(DrawOp::Line, m_pos.x, m_pos.y, x, y, m_penColor, m_rop));
    if (PixelTarget())
        BeginPixels();
    Segment(m_pos.x, m_pos.y, x, y);
    if (PixelTarget())
        EndPixels();
    m_pos = POINT{x, y};
    return 1;
}

// Draws vertical lines as a MoveTo and LineTo for each would, and leaves the position at the end
// of the last. The fast loop needs a solid, non-inverting pen one pixel wide, because there joined
// or repeated rows make no difference; otherwise the lines go through Segment one by one.
int CDC::ColumnLines(const ColumnLine* lines, int count)
{
    if (!lines || count < 1)
        return 0;
    if (m_log)
        for (int i = 0; i < count; ++i)
            Log(MakeOp(DrawOp::Line, lines[i].x, lines[i].from, lines[i].x, lines[i].to, m_penColor, m_rop));
    m_pos = POINT{lines[count - 1].x, lines[count - 1].to};
    if (m_penStyle == PS_NULL || !m_cr)
        return 1;
    if (!PixelTarget() || m_penWidth != 1 || m_penStyle != PS_SOLID || m_rop == R2_NOT) {
        if (PixelTarget())
            BeginPixels();
        for (int i = 0; i < count; ++i)
            Segment(lines[i].x, lines[i].from, lines[i].x, lines[i].to);
        if (PixelTarget())
            EndPixels();
        return 1;
    }
    const uint32_t rgb = ToPixel(m_penColor);
    const int left = m_hasClip ? m_clip.left : 0, right = m_hasClip ? m_clip.right : m_width;
    const int top = m_hasClip ? m_clip.top : 0, bottom = m_hasClip ? m_clip.bottom : m_height;
    const ptrdiff_t stride = m_stride;
    // The box starts inside out, so the first run written sets all four sides. If nothing is
    // written, left stays at or beyond right and the test at the end skips the mark.
    RECT box{right, bottom, left, top};
    BeginPixels();
    // As PixelLine walks a vertical line: rows [a, b) from `from` toward `to`, `to` itself left out.
    auto rows = [](const ColumnLine& l, int& a, int& b) {
        a = l.from < l.to ? l.from : l.to + 1;
        b = l.from < l.to ? l.to : l.from + 1;
        return l.from != l.to;
    };
    for (int i = 0; i < count; ++i) {
        const ColumnLine& l = lines[i];
        int a, b;
        if (!rows(l, a, b) || l.x < left || l.x >= right)
            continue;
        // The lines that follow in the same column and meet these rows are written with them, once:
        // the bars of a curve run up and down from one row.
        for (int na, nb; i + 1 < count && lines[i + 1].x == l.x && rows(lines[i + 1], na, nb) && na <= b && nb >= a;
             ++i) {
            // Two bars from row 10, one to 4 and one to 14, are [5, 11) and [10, 14) and become
            // [5, 14). The next line is tested against this joined range.
            a = std::min(a, na);
            b = std::max(b, nb);
        }
        a = std::max(a, top);
        b = std::min(b, bottom);
        if (a >= b)
            continue;
        uint32_t* p = m_pixels + static_cast<ptrdiff_t>(a) * stride + l.x;
        for (int y = a; y < b; ++y, p += stride)
            *p = rgb;
        box = RECT{std::min<int>(box.left, l.x), std::min<int>(box.top, a), std::max<int>(box.right, l.x + 1),
                   std::max<int>(box.bottom, b)};
    }
    if (box.left < box.right)
        Touch(box.left, box.top, box.right, box.bottom);
    EndPixels();
    return 1;
}

int CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return 0;
    if (m_log) {
        DrawOp op = MakeOp(DrawOp::Polyline, points[0].x, points[0].y, points[count - 1].x, points[count - 1].y,
                  m_penColor, m_rop);
        op.points.assign(points, points + count);
        Log(std::move(op));
    }
    if (m_penStyle == PS_NULL || !m_cr)
        return 1;
    if (PixelTarget() && m_penWidth == 1) {
        BeginPixels();
        // With a dotted or inverting pen the order and the repeats show, so the segments are
        // walked one by one.
        if (m_penStyle == PS_SOLID && m_rop != R2_NOT)
            SolidPixelPath(points, count);
        else
            for (int i = 1; i < count; ++i)
                PixelLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
        EndPixels();
        return 1;
    }
    TouchPoints(points, count, m_penWidth);
    cairo_save(m_cr);
    if (m_rop == R2_NOT) {
        cairo_set_operator(m_cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
    } else {
        SetSource(m_penColor);
    }
    cairo_set_line_width(m_cr, m_penWidth);
    bool open = false;
    for (int i = 1; i < count; ++i) {
        double ax = points[i - 1].x + 0.5, ay = points[i - 1].y + 0.5, bx = points[i].x + 0.5, by = points[i].y + 0.5;
        // A segment continues the path only if its own start lies in the limit box and the segment
        // before it was kept. Otherwise a new piece begins, since line_to alone would draw a false
        // connection between two cut points.
        bool whole = ax == Limit(ax) && ay == Limit(ay);
        if (!ClipSegment(ax, ay, bx, by)) {
            open = false;
            continue;
        }
        if (!open || !whole)
            cairo_move_to(m_cr, ax, ay);
        cairo_line_to(m_cr, bx, by);
        open = bx == Limit(bx) && by == Limit(by);
    }
    // One stroke for the whole path, so that an inverting pen flips a pixel once even where
    // segments cross.
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
    return 1;
}

// --- areas ---

void CDC::FillBox(int left, int top, int right, int bottom, COLORREF color, bool invert, bool marked)
{
    // Right and bottom are exclusive. An empty or reversed box draws nothing, so Rectangle may
    // pass an inner box that its outline has used up.
    if (!m_cr || right <= left || bottom <= top)
        return;
    if (!marked)
        Touch(left, top, right, bottom);
    // A box of 128 by 128 has 16384 pixels and is still filled here; 129 by 128 goes to cairo.
    if (PixelTarget() && int64_t(right - left) * (bottom - top) <= kOwnFillArea) {
        // The graph fills hundreds of small bars per block; a row fill avoids cairo's per-call cost.
        RECT r = Intersect(RECT{left, top, right, bottom}, m_hasClip ? m_clip : RECT{0, 0, m_width, m_height});
        if (Empty(r))
            return;
        BeginPixels();
        const uint32_t rgb = ToPixel(color);
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = m_pixels + static_cast<size_t>(y) * m_stride + r.left;
            if (invert)
                for (int x = 0; x < r.right - r.left; ++x)
                    row[x] ^= 0x00FFFFFF;
            else
                FillPixels(row, r.right - r.left, rgb);
        }
        EndPixels();
        return;
    }
    cairo_save(m_cr);
    if (invert) {
        cairo_set_operator(m_cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
    } else {
        cairo_set_operator(m_cr, CopyOperator());
        SetSource(color);
    }
    // The size is taken between the limited edges, so a box cut on the left keeps its right edge
    // in place.
    cairo_rectangle(m_cr, Limit(left), Limit(top), Limit(right) - Limit(left), Limit(bottom) - Limit(top));
    cairo_fill(m_cr);
    cairo_restore(m_cr);
}

// Right and bottom are exclusive, so the last column and row are right - 1 and bottom - 1. The
// whole rectangle is marked once, and the fills and lines below learn this from their last
// argument. Narrow bars take one pass over the rows; other shapes are filled first and outlined
// after.
int CDC::Rectangle(int left, int top, int right, int bottom)
{
    RECT r = Normalized(left, top, right, bottom);
    if (!PixelTarget())
        r = RECT{int(Limit(r.left)), int(Limit(r.top)), int(Limit(r.right)), int(Limit(r.bottom))};
    if (m_log) {
        DrawOp op = MakeOp(DrawOp::Rectangle, r.left, r.top, r.right, r.bottom, m_penColor, m_rop);
        op.box = RECT{r.left, r.top, r.right, r.bottom};
        op.opaque = !m_brushNull;
        Log(std::move(op));
    }
    Touch(r.left, r.top, r.right, r.bottom);
    bool invert = m_rop == R2_NOT;
    if (m_penStyle == PS_NULL) {
        // Without a pen the fill reaches one pixel less to the right and down.
        if (!m_brushNull)
            FillBox(r.left, r.top, r.right - 1, r.bottom - 1, m_brushColor, invert, true);
        return 1;
    }
    // On pixels the fill starts where the outline ends; an inverting pen would flip a pixel back
    // if both covered it.
    int inset = PixelTarget() ? m_penWidth : 1;
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return 1;
    int x1 = r.right - 1, y1 = r.bottom - 1;
    // The width limit is the size of inner below. Rectangles one pixel wide or high are left to
    // the line code further down, as their opposite edges fall together.
    if (PixelTarget() && m_penWidth == 1 && m_penStyle == PS_SOLID && x1 > r.left && y1 > r.top &&
        r.right - r.left <= kOwnFillWidth) {
        // Outline and fill in one pass over the rows: the graph draws hundreds of narrow bars.
        RECT c = Intersect(r, m_hasClip ? m_clip : RECT{0, 0, m_width, m_height});
        if (Empty(c))
            return 1;
        BeginPixels();
        const uint32_t pen = ToPixel(m_penColor);
        if (!invert && !m_brushNull) {
            // Every row between the top and bottom edges is the same run of pixels: made once,
            // it is copied into each row.
            const uint32_t brush = ToPixel(m_brushColor);
            const int width = c.right - c.left;
            uint32_t inner[kOwnFillWidth];
            // Edges are found by comparing with r, not with the clipped c: for columns 10 to 13
            // and a clip from 11 the row is brush, brush, pen, and no false edge appears at the
            // cut.
            for (int x = c.left; x < c.right; ++x)
                inner[x - c.left] = x == r.left || x == x1 ? pen : brush;
            for (int y = c.top; y < c.bottom; ++y) {
                uint32_t* row = m_pixels + static_cast<size_t>(y) * m_stride + c.left;
                if (y == r.top || y == y1)
                    FillPixels(row, width, pen);
                else
                    std::memcpy(row, inner, static_cast<size_t>(width) * sizeof *row);
            }
            EndPixels();
            return 1;
        }
        // Inverted, or an outline only: the inner pixels of an outline stay as they are.
        for (int y = c.top; y < c.bottom; ++y) {
            uint32_t* row = m_pixels + static_cast<size_t>(y) * m_stride;
            const bool edgeRow = y == r.top || y == y1;
            if (invert) {
                // Each pixel is flipped once: an edge row takes the corners with it, and without a
                // brush the other rows flip just the two side columns.
                if (edgeRow || !m_brushNull) {
                    for (int x = c.left; x < c.right; ++x)
                        row[x] ^= 0x00FFFFFF;
                } else {
                    // c.left equals r.left unless the clip cut the left edge away; the right edge
                    // is tested in the same spirit.
                    if (r.left >= c.left)
                        row[r.left] ^= 0x00FFFFFF;
                    if (x1 < c.right)
                        row[x1] ^= 0x00FFFFFF;
                }
                continue;
            }
            if (edgeRow) {
                FillPixels(row + c.left, c.right - c.left, pen);
                continue;
            }
            if (r.left >= c.left)
                row[r.left] = pen;
            if (x1 < c.right)
                row[x1] = pen;
        }
        EndPixels();
        return 1;
    }
    if (!m_brushNull)
        FillBox(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset, m_brushColor, invert, true);
    if (PixelTarget() && m_penWidth == 1) {
        // The fill and the edges lie within the rectangle marked changed above.
        BeginPixels();
        // A single line up to the exclusive edge covers a rectangle one pixel thick; four sides
        // would pass over its pixels twice.
        if (y1 == r.top) {
            PixelLine(r.left, r.top, r.right, r.top, true);
        } else if (x1 == r.left) {
            PixelLine(r.left, r.top, r.left, r.bottom, true);
        } else {
            // Each side leaves out its end, where the next one starts, so every corner is touched
            // once. For 0, 0, 4, 3 the sides have 3, 2, 3 and 2 pixels, 10 in all.
            PixelLine(r.left, r.top, x1, r.top, true);
            PixelLine(x1, r.top, x1, y1, true);
            PixelLine(x1, y1, r.left, y1, true);
            PixelLine(r.left, y1, r.left, r.top, true);
        }
        EndPixels();
        return 1;
    }
    cairo_save(m_cr);
    if (invert) {
        cairo_set_operator(m_cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(m_cr, 1, 1, 1);
    } else {
        SetSource(m_penColor);
    }
    // A stroke spreads half its width to either side, so the path moves in by w / 2 to keep the
    // outline within the rectangle: from 0 to 10 with width 2 it runs from 1 to 9.
    double w = m_penWidth;
    cairo_set_line_width(m_cr, w);
    cairo_rectangle(m_cr, r.left + w / 2, r.top + w / 2, r.right - r.left - w, r.bottom - r.top - w);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
    return 1;
}

// Ignores the mode set by SetROP2: the box is never inverted and is logged as R2_COPYPEN. A null
// brush neither draws nor logs.
void CDC::FillRect(const RECT& r, CBrush* brush)
{
    if (!brush || brush->IsNull())
        return;
    RECT n = Normalized(r.left, r.top, r.right, r.bottom);
    if (m_log) {
        DrawOp op = MakeOp(DrawOp::Fill, n.left, n.top, n.right, n.bottom, brush->Color(), R2_COPYPEN);
        op.box = n;
        Log(std::move(op));
    }
    FillBox(n.left, n.top, n.right, n.bottom, brush->Color(), false);
}

void CDC::FillSolidRect(const RECT& r, COLORREF color)
{
    CBrush b(color);
    FillRect(r, &b);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    // A negative cx or cy is turned round by FillRect, which then fills to the left of x or above
    // y.
    FillSolidRect(RECT{x, y, x + cx, y + cy}, color);
}

int CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2 || !m_cr)
        return 0;
    if (m_log) {
        DrawOp op = MakeOp(DrawOp::Polygon, points[0].x, points[0].y, points[count - 1].x, points[count - 1].y,
                  m_brushNull ? m_penColor : m_brushColor, m_rop);
        op.points.assign(points, points + count);
        Log(std::move(op));
    }
    TouchPoints(points, count, m_penWidth + 1);
    if (!m_brushNull) {
        cairo_save(m_cr);
        if (m_rop == R2_NOT) {
            cairo_set_operator(m_cr, CAIRO_OPERATOR_DIFFERENCE);
            cairo_set_source_rgb(m_cr, 1, 1, 1);
        } else {
            cairo_set_operator(m_cr, CopyOperator());
            SetSource(m_brushColor);
        }
        // Even-odd leaves areas enclosed twice unfilled, like the middle of a five-pointed star.
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_move_to(m_cr, Limit(points[0].x), Limit(points[0].y));
        for (int i = 1; i < count; ++i)
            cairo_line_to(m_cr, Limit(points[i].x), Limit(points[i].y));
        cairo_close_path(m_cr);
        cairo_fill(m_cr);
        cairo_restore(m_cr);
    }
    if (m_penStyle == PS_NULL)
        return 1;
    if (PixelTarget())
        BeginPixels();
    for (int i = 0; i < count; ++i) {
        const POINT& a = points[i];
        // The remainder leads the last segment back to point 0 and closes the outline.
        const POINT& b = points[(i + 1) % count];
        Segment(a.x, a.y, b.x, b.y);
    }
    if (PixelTarget())
        EndPixels();
    return 1;
}

// On pixels, a point outside the target or the clip gives 0xFFFFFFFF, which cannot be mistaken for
// a colour, since those returned there are cut to 24 bits. The drawing mode plays no part.
COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    if (!PixelTarget()) {
        FillBox(x, y, x + 1, y + 1, color, false);
        return color;
    }
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0xFFFFFFFF;
    if (m_hasClip && (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom))
        return 0xFFFFFFFF;
    Touch(x, y, x + 1, y + 1);
    BeginPixels();
    m_pixels[static_cast<size_t>(y) * m_stride + x] = ToPixel(color);
    EndPixels();
    return color & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y)
{
    if (!PixelTarget() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0xFFFFFFFF;
    BeginPixels();
    return FromPixel(m_pixels[static_cast<size_t>(y) * m_stride + x]);
}

// --- text ---

CDC::TextBox CDC::MeasureText(const std::string& utf8, void** layoutOut)
{
    // Measures the text and hands out its layout if layoutOut is given. A layout from
    // TextLayouts::Create is left to the caller, and TextOut releases it; one from
    // TextLayouts::Get is not released here or there.
    CFont* font = m_font ? m_font : CFont::Stock();
    TextBox box;
    PangoLayout* layout = nullptr;
    if (layoutOut) {
        layout = PixelTarget() || !m_cr ? TextLayouts::Get(*font, utf8)
                                        : TextLayouts::Create(m_cr, *font, utf8);
        *layoutOut = layout;
    }
    // Fixed cells replace the font's measures: 3 characters in cells of 8 by 16 are 24 wide and 16
    // high with an ascent of 12. The layout is made before this return because TextOut still draws
    // with it.
    if (m_fixedCw > 0) {
        box.width = CountChars(utf8) * m_fixedCw;
        box.height = m_fixedCh;
        box.ascent = m_fixedCh * 4 / 5;
        return box;
    }
    const TEXTMETRICW& tm = font->Metrics();
    box.height = tm.tmHeight;
    box.ascent = tm.tmAscent;
    if (!layout)
        layout = TextLayouts::Get(*font, utf8);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    box.width = logical.width;
    return box;
}

SIZE CDC::GetTextExtent(const std::string& utf8)
{
    TextBox b = MeasureText(utf8, nullptr);
    return SIZE{b.width, b.height};
}

int CDC::GetTextMetrics(TEXTMETRICW* tm)
{
    if (!tm)
        return 0;
    CFont* font = m_font ? m_font : CFont::Stock();
    *tm = font->Metrics();
    // Must agree with MeasureText. The descent is the remainder, so that it adds up with the
    // rounded ascent: 16 gives 12 and 4.
    if (m_fixedCw > 0) {
        tm->tmAveCharWidth = m_fixedCw;
        tm->tmMaxCharWidth = m_fixedCw;
        tm->tmHeight = m_fixedCh;
        tm->tmAscent = m_fixedCh * 4 / 5;
        tm->tmDescent = m_fixedCh - tm->tmAscent;
    }
    return 1;
}

int CDC::TextOut(int x, int y, const std::string& utf8)
{
    if (!m_cr || std::fabs(double(x)) > kVectorLimit || std::fabs(double(y)) > kVectorLimit)
        return 0;
    void* handle = nullptr;
    TextBox b = MeasureText(utf8, &handle);
    PangoLayout* layout = static_cast<PangoLayout*>(handle);
    int left = 0, top = 0;
    // The flags share bits: TA_CENTER is 6 and contains TA_RIGHT, which is 2, so the masked value
    // is compared as a whole. left and top become offsets from (x, y) to the corner of the text
    // box.
    switch (m_textAlign & 6) {
    case TA_RIGHT: left = -b.width; break;
    case TA_CENTER: left = -b.width / 2; break;
    default: left = 0; break;
    }
    switch (m_textAlign & 24) {
    case TA_BOTTOM: top = -b.height; break;
    case TA_BASELINE: top = -b.ascent; break;
    default: top = 0; break;
    }
    if (m_log) {
        DrawOp op = MakeOp(DrawOp::Text, x, y, x, y, m_textColor, m_rop);
        op.align = static_cast<int>(m_textAlign);
        op.opaque = m_bkMode == OPAQUE;
        op.box = RECT{x + left, y + top, x + left + b.width, y + top + b.height};
        op.text = utf8;
        Log(std::move(op));
    }
    CFont* font = m_font ? m_font : CFont::Stock();
    // Tenths of a degree: whole turns change nothing, and any stored value can be negated.
    const int escapement = font->LogFont().lfEscapement % 3600;
    if (PixelTarget()) {
        // Glyphs may reach out of their logical box (overhangs, accents): a cell's height around
        // it, and turned text anywhere within its length of the reference point.
        const int pad = b.height + 2;
        if (escapement) {
            const int reach = b.width + b.height + pad;
            Touch(x - reach, y - reach, x + reach, y + reach);
        } else {
            Touch(x + left - pad, y + top - pad, x + left + b.width + pad, y + top + b.height + pad);
        }
    }
    cairo_save(m_cr);
    // Moving the origin to the reference point first makes the turn below go about that point.
    cairo_translate(m_cr, x, y);
    // The font's angle runs anticlockwise, while cairo's runs clockwise with y pointing down,
    // hence the sign: 900 gives -pi / 2, text that reads upward.
    if (escapement)
        cairo_rotate(m_cr, -escapement * M_PI / 1800.0);
    if (m_bkMode == OPAQUE) {
        cairo_set_operator(m_cr, CopyOperator());
        SetSource(m_bkColor);
        cairo_rectangle(m_cr, left, top, b.width, b.height);
        cairo_fill(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    }
    SetSource(m_textColor);
    // Pango places a layout by its top, so it is shifted to bring its baseline to b.ascent below
    // top. With an ascent of 12 and a baseline at 14 it starts 2 above top.
    double baseline = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    cairo_move_to(m_cr, left, top + b.ascent - baseline);
    pango_cairo_show_layout(m_cr, layout);
    cairo_restore(m_cr);
    // The same condition as in MeasureText: in this case the layout came from Create and must be
    // released here.
    if (!PixelTarget() && m_cr)
        g_object_unref(layout);
    return 1;
}

// --- transfers ---

int CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, uint32_t)
{
    if (!m_cr || !source || !source->m_surface || width <= 0 || height <= 0)
        return 0;
    if (m_log) {
        DrawOp op = MakeOp(DrawOp::Blit, x, y, x + width, y + height, 0, R2_COPYPEN);
        Log(std::move(op));
    }
    if (source == this) {
        // Source and target are the same pixels, so overlapping areas need the ordered copy of
        // ScrollDC.
        RECT scroll{xSrc, ySrc, xSrc + width, ySrc + height};
        return ScrollDC(x - xSrc, y - ySrc, &scroll, nullptr);
    }
    Touch(x, y, x + width, y + height);
    cairo_surface_flush(source->m_surface);
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    // The offset puts source pixel (xSrc, ySrc) at (x, y): with x = 10 and xSrc = 3 the source's
    // column 0 lies at 7.
    cairo_set_source_surface(m_cr, source->m_surface, x - xSrc, y - ySrc);
    cairo_rectangle(m_cr, x, y, width, height);
    cairo_fill(m_cr);
    cairo_restore(m_cr);
    return 1;
}

int CDC::ScrollDC(int dx, int dy, const RECT* scroll, const RECT* clip, void*, RECT* update)
{
    RECT whole{0, 0, m_width, m_height};
    RECT s = scroll ? Intersect(Normalized(scroll->left, scroll->top, scroll->right, scroll->bottom), whole) : whole;
    RECT c = clip ? Intersect(Normalized(clip->left, clip->top, clip->right, clip->bottom), whole) : whole;
    if (m_hasClip)
        c = Intersect(c, m_clip);
    // Pixels are taken from inside the clip and put inside it. dst is the moved source cut once
    // more, so the origin of each of its pixels lies in src and therefore within the target.
    RECT src = Intersect(s, c);
    RECT dst = Intersect(RECT{src.left + dx, src.top + dy, src.right + dx, src.bottom + dy}, c);
    if (m_log) {
        DrawOp op = MakeOp(DrawOp::Scroll, dx, dy, 0, 0, 0, R2_COPYPEN);
        op.box = dst;
        Log(std::move(op));
    }
    if (update) {
        // What was inside the scrolled area and got nothing moved into it.
        RECT u = src;
        if (dx > 0) u.right = std::min(src.right, src.left + dx);
        else if (dx < 0) u.left = std::max(src.left, src.right + dx);
        if (dy > 0) u.bottom = std::min(src.bottom, src.top + dy);
        else if (dy < 0) u.top = std::max(src.top, src.bottom + dy);
        *update = (dx != 0 || dy != 0) ? u : RECT{};
    }
    if (!PixelTarget() || Empty(dst))
        return 1;
    Touch(dst.left, dst.top, dst.right, dst.bottom);
    BeginPixels();
    int w = dst.right - dst.left;
    // Moving down starts at the bottom row, since going from the top would overwrite rows still to
    // be read. Moving up or sideways starts at the top, and memmove handles overlap within a row.
    if (dy > 0) {
        for (int y = dst.bottom - 1; y >= dst.top; --y)
            std::memmove(m_pixels + static_cast<size_t>(y) * m_stride + dst.left,
                         m_pixels + static_cast<size_t>(y - dy) * m_stride + dst.left - dx, w * 4u);
    } else {
        for (int y = dst.top; y < dst.bottom; ++y)
            std::memmove(m_pixels + static_cast<size_t>(y) * m_stride + dst.left,
                         m_pixels + static_cast<size_t>(y - dy) * m_stride + dst.left - dx, w * 4u);
    }
    EndPixels();
    return 1;
}

// Packs the rows of r into out without gaps. Refuses, leaving out untouched, when r is empty or
// not wholly inside the target, or while a clip or a log is set.
bool CDC::CopyPixelsOut(const RECT& r, std::vector<uint32_t>& out)
{
    if (!PixelTarget() || m_hasClip || m_log || r.left < 0 || r.top < 0 || r.right > m_width ||
        r.bottom > m_height || r.right <= r.left || r.bottom <= r.top)
        return false;
    BeginPixels();
    const size_t w = static_cast<size_t>(r.right - r.left);
    const size_t n = w * static_cast<size_t>(r.bottom - r.top);
    if (out.capacity() < n) {
        // Fresh room, on large pages before its first write.
        std::vector<uint32_t>().swap(out);
        // reserve allocates without writing; the resize below then fills this same room and does
        // not allocate again.
        out.reserve(n);
        AskForLargePages(out.data(), n * sizeof(uint32_t));
    }
    out.resize(n);
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(out.data() + (y - r.top) * w, m_pixels + static_cast<size_t>(y) * m_stride + r.left, w * 4);
    return true;
}

bool CDC::CopyPixelsIn(const RECT& r, const std::vector<uint32_t>& in)
{
    if (!PixelTarget() || m_hasClip || m_log || r.left < 0 || r.top < 0 || r.right > m_width ||
        r.bottom > m_height || r.right <= r.left || r.bottom <= r.top)
        return false;
    const size_t w = static_cast<size_t>(r.right - r.left);
    // The rows of in are found by the width of r, so its size must match exactly.
    if (in.size() != w * static_cast<size_t>(r.bottom - r.top))
        return false;
    Touch(r.left, r.top, r.right, r.bottom);
    BeginPixels();
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(m_pixels + static_cast<size_t>(y) * m_stride + r.left, in.data() + (y - r.top) * w, w * 4);
    EndPixels();
    return true;
}

bool CDC::CopyPixelsIn(const RECT& r, const std::vector<uint32_t>& in, const PixelDamage& only)
{
    // Besides the refusals of the other CopyPixelsIn, only must have been kept for a target of
    // this size, or its bands would name other pixels.
    if (!PixelTarget() || m_hasClip || m_log || r.left < 0 || r.top < 0 || r.right > m_width ||
        r.bottom > m_height || r.right <= r.left || r.bottom <= r.top || only.Width() != m_width ||
        only.Height() != m_height)
        return false;
    const size_t w = static_cast<size_t>(r.right - r.left);
    if (in.size() != w * static_cast<size_t>(r.bottom - r.top))
        return false;
    BeginPixels();
    only.ForEachBand(r, [&](const RECT& band) {
        // only's own marks cover its bands already.
        for (PixelDamage& d : m_changes)
            if (&d != &only)
                d.Mark(band);
        const size_t n = static_cast<size_t>(band.right - band.left) * 4;
        // in begins at the corner of r, not of the target: with r at (10, 20) and 50 wide, a band
        // at (14, 22) starts at element 2 * 50 + 4 = 104.
        const uint32_t* from = in.data() + (band.top - r.top) * w + (band.left - r.left);
        uint32_t* to = m_pixels + static_cast<size_t>(band.top) * m_stride + band.left;
        for (int y = band.top; y < band.bottom; ++y, from += w, to += m_stride)
            std::memcpy(to, from, n);
    });
    EndPixels();
    return true;
}

// Cairo's pending drawing is finished before the callback runs, so m_onFlush finds the picture
// complete.
void CDC::Flush()
{
    if (m_surface)
        cairo_surface_flush(m_surface);
    if (m_onFlush)
        m_onFlush();
}

} // namespace platform
