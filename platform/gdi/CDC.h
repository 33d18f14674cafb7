#pragma once
// A device context with the semantics the graph code was written for: selected pens, brushes,
// fonts and bitmaps; aliased one-pixel lines that leave out their end pixel; rectangles whose right
// and bottom edges lie outside; the inverting raster operation (drawing twice restores every
// pixel); text aligned on a reference point, on an opaque box of the background colour if asked;
// block transfers and scrolling within the picture.
//
// On pixel targets (memory bitmaps, window pictures) the one-pixel lines, single pixels and scrolls
// are written straight into the pixels, because cairo's rasteriser neither leaves out end pixels
// nor walks a line pixel by pixel; fills, polygons, wide lines and text go through cairo with
// antialiasing off (text keeps grey antialiasing). Vector targets (printer, picture) take every
// operation through cairo.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>

#include "platform/gdi/CBitmap.h"
#include "platform/gdi/CBrush.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CPen.h"
#include "platform/gdi/DrawLog.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/PixelDamage.h"

namespace platform {

class CDC {
public:
    enum class Kind { None, Memory, Window, Printer, Picture };

    CDC() = default;
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context that starts with a one-pixel bitmap; other may be null.
    int CreateCompatibleDC(CDC* other);
    void DeleteDC();

    // Binds the context to a surface (window pictures, pictures) or to a cairo context set up by
    // a caller (printing: its units are the printer's dots). width and height bound the drawing.
    void AttachSurface(cairo_surface_t* surface, Kind kind, int width, int height);
    void AttachCairo(cairo_t* cr, Kind kind, int width, int height);

    Kind GetKind() const { return m_kind; }
    bool IsPrinting() const { return m_kind == Kind::Printer; }
    // A picture being recorded has no device to measure text on.
    bool HasAttribDC() const { return m_kind != Kind::Picture && m_kind != Kind::None; }
    int GetDeviceCaps(int index) const;
    void SetDeviceDpi(int dpiX, int dpiY) { m_dpiX = dpiX; m_dpiY = dpiY; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    void SelectStockObject(int which);

    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const { return m_textAlign; }
    int SetROP2(int rop);
    int GetROP2() const { return m_rop; }

    POINT MoveTo(int x, int y);
    int LineTo(int x, int y);
    POINT GetCurrentPosition() const { return m_pos; }
    int Polyline(const POINT* points, int count);
    // Vertical one-pixel lines, each as MoveTo(x, from) and LineTo(x, to) draw it (the end pixel
    // left out; logged as those lines), the current position left at the last end. On a picture
    // with a solid pen the pixels are written in one go and marked changed once, for the box
    // around them.
    struct ColumnLine {
        int x, from, to;
    };
    int ColumnLines(const ColumnLine* lines, int count);
    int Polygon(const POINT* points, int count);
    int Rectangle(int left, int top, int right, int bottom);
    int Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    void FillRect(const RECT& r, CBrush* brush);
    void FillSolidRect(const RECT& r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y);   // 0xFFFFFFFF outside the picture or on vector targets

    int TextOut(int x, int y, const std::string& utf8);
    SIZE GetTextExtent(const std::string& utf8);
    int GetTextMetrics(TEXTMETRICW* tm);

    int BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, uint32_t rop);
    // Moves the pixels of scroll (the whole picture when null), within clip (whole when null), by
    // dx, dy; pixels that nothing moves into keep their old values. update gets the bounding box
    // of the part of clip that was uncovered.
    int ScrollDC(int dx, int dy, const RECT* scroll, const RECT* clip, void* updateRegion = nullptr,
                 RECT* update = nullptr);

    int IntersectClipRect(int left, int top, int right, int bottom);
    void SelectClipRect(const RECT* r);   // null: no clipping beyond the picture

    // Ends a batch of drawing: the pixels are complete, and a window picture asks to be shown.
    void Flush();
    // The pixels of r, row by row, copied out of or back into a pixel target that has no clip and
    // no draw log; false (nothing copied) otherwise or when r does not lie within the surface.
    bool CopyPixelsOut(const RECT& r, std::vector<uint32_t>& out);
    bool CopyPixelsIn(const RECT& r, const std::vector<uint32_t>& in);
    // The same, writing only the pixels of r that only marks changed.
    bool CopyPixelsIn(const RECT& r, const std::vector<uint32_t>& in, const PixelDamage& only);

    // What drawing on a pixel target has changed, kept once for each of two readers that clear
    // their own copy when they have caught up: the owner of a background it keeps and lays back
    // (so it lays back only what was drawn over), and the screen the picture is shown on (so only
    // that is copied there). Binding the context to a surface marks the whole of it for both.
    enum class ChangeReader { KeptBackground, Screen };
    PixelDamage& Changes(ChangeReader reader) { return m_changes[static_cast<int>(reader)]; }
    void SetFlushHandler(std::function<void()> onFlush) { m_onFlush = std::move(onFlush); }

    cairo_surface_t* Surface() const { return m_surface; }

    // Text measured as if every character were cw wide and the cell ch high (tests of layouts).
    void SetFixedTextMetrics(int cw, int ch) { m_fixedCw = cw; m_fixedCh = ch; }
    void SetDrawLog(DrawLog* log) { m_log = log; }

private:
    struct TextBox {
        int width = 0, height = 0, ascent = 0;
    };

    void Bind(cairo_surface_t* surface, cairo_t* cr, Kind kind, int width, int height);
    void Release();
    void ApplyClip();
    bool PixelTarget() const { return m_pixels != nullptr; }
    void BeginPixels();
    void EndPixels();
    // marked: the caller has marked the line's pixels changed already (a rectangle's edges).
    void PixelLine(int x0, int y0, int x1, int y1, bool marked = false);
    void SolidPixelPath(const POINT* points, int count);
    void PutPixel(int x, int y, uint32_t rgb);
    void VectorLine(int x0, int y0, int x1, int y1);
    void StrokeSegment(int x0, int y0, int x1, int y1);
    void Segment(int x0, int y0, int x1, int y1);
    void FillBox(int left, int top, int right, int bottom, COLORREF color, bool invert, bool marked = false);
    void SetSource(COLORREF c);
    // The operator of a fill that replaces what lies under it.
    cairo_operator_t CopyOperator() const;
    TextBox MeasureText(const std::string& utf8, void** layout);
    void Log(DrawOp op);
    // Marks for both readers of the changes (pixel targets only).
    void Touch(int left, int top, int right, int bottom)
    {
        if (m_pixels)
            for (PixelDamage& d : m_changes)
                d.Mark(left, top, right, bottom);
    }
    void TouchPoints(const POINT* points, int count, int spread);

    Kind m_kind = Kind::None;
    cairo_surface_t* m_surface = nullptr;   // referenced
    cairo_t* m_cr = nullptr;                // referenced
    uint32_t* m_pixels = nullptr;           // set on pixel targets
    int m_stride = 0;                       // in pixels
    int m_width = 0, m_height = 0;
    int m_dpiX = 96, m_dpiY = 96;

    CPen* m_pen = CPen::Stock(BLACK_PEN);
    CBrush* m_brush = CBrush::Stock(WHITE_BRUSH);
    CFont* m_font = nullptr;
    CBitmap* m_bitmap = nullptr;
    int m_penStyle = PS_SOLID, m_penWidth = 1;
    COLORREF m_penColor = 0;
    bool m_brushNull = false;
    COLORREF m_brushColor = 0xFFFFFF;
    unsigned m_dotPhase = 0;

    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    unsigned m_textAlign = TA_LEFT | TA_TOP;
    int m_rop = R2_COPYPEN;
    POINT m_pos;

    bool m_hasClip = false;
    RECT m_clip;             // effective clip in device pixels, within the picture

    int m_fixedCw = 0, m_fixedCh = 0;
    DrawLog* m_log = nullptr;
    std::function<void()> m_onFlush;
    PixelDamage m_changes[2];
};

} // namespace platform

using platform::CDC;
