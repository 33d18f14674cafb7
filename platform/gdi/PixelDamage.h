#pragma once
// Which pixels of a picture drawing has changed since a reader last caught up. The picture is cut
// into cells of kTileWidth x kTileHeight pixels (a row of a cell is one cache line of pixels), and
// each cell keeps the range of its rows that were written: a curve across the picture then marks a
// thin band in every column of cells rather than the box around it, and a restore or a copy of
// what changed walks whole cache lines. Marks may cover more than was written, never less.
#include <algorithm>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace platform {

class PixelDamage {
public:
    static constexpr int kTileWidth = 16;
    static constexpr int kTileHeight = 32;

    // A picture of this size, all of it changed.
    void Reset(int width, int height);
    void MarkAll();
    void Clear();

    // Rows [top, bottom) of columns [left, right), cut to the picture.
    void Mark(int left, int top, int right, int bottom);
    void Mark(const RECT& r) { Mark(r.left, r.top, r.right, r.bottom); }
    // Every pixel a one-pixel line from (x0, y0) to (x1, y1) can touch, end point included.
    void MarkLine(int x0, int y0, int x1, int y1);

    bool Empty() const { return m_bounds.right <= m_bounds.left; }
    // The box around every mark; empty when nothing changed.
    RECT Bounds() const { return Empty() ? RECT{} : m_bounds; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The changed pixels as rectangles that lie within bounds and together cover every changed
    // pixel in it, a row of cells at a time, neighbouring cells with equal rows joined.
    template <typename F>
    void ForEachBand(const RECT& bounds, F&& visit) const
    {
        const RECT b{std::max(bounds.left, m_bounds.left), std::max(bounds.top, m_bounds.top),
                     std::min(bounds.right, m_bounds.right), std::min(bounds.bottom, m_bounds.bottom)};
        if (Empty() || b.left >= b.right || b.top >= b.bottom)
            return;
        const int firstX = b.left / kTileWidth, endX = (b.right - 1) / kTileWidth + 1;
        for (int ty = b.top / kTileHeight; ty <= (b.bottom - 1) / kTileHeight; ++ty) {
            const Rows* row = m_rows.data() + static_cast<size_t>(ty) * m_tilesX;
            for (int tx = firstX; tx < endX;) {
                const Rows rows = row[tx];
                int u = tx + 1;
                while (u < endX && row[u].top == rows.top && row[u].bottom == rows.bottom)
                    ++u;
                const RECT r{std::max(tx * kTileWidth, b.left), std::max(rows.top, b.top),
                             std::min(u * kTileWidth, b.right), std::min(rows.bottom, b.bottom)};
                if (r.left < r.right && r.top < r.bottom)
                    visit(r);
                tx = u;
            }
        }
    }

private:
    struct Rows {
        int top = 0, bottom = 0;   // [top, bottom); empty when top >= bottom
    };
    // Rows [top, bottom) of the cells of tile column tile; left and right bound the columns marked.
    void MarkTile(int tile, int top, int bottom, int left, int right)
    {
        top = top < 0 ? 0 : top;
        bottom = bottom > m_height ? m_height : bottom;
        if (top >= bottom)
            return;
        for (int ty = top / kTileHeight; ty <= (bottom - 1) / kTileHeight; ++ty) {
            const int cellTop = ty * kTileHeight, cellBottom = cellTop + kTileHeight;
            const int a = top > cellTop ? top : cellTop, b = bottom < cellBottom ? bottom : cellBottom;
            Rows& r = m_rows[static_cast<size_t>(ty) * m_tilesX + tile];
            if (r.top >= r.bottom) {
                r.top = a;
                r.bottom = b;
            } else {
                r.top = a < r.top ? a : r.top;
                r.bottom = b > r.bottom ? b : r.bottom;
            }
        }
        if (Empty()) {
            m_bounds = RECT{left, top, right, bottom};
            return;
        }
        m_bounds.left = left < m_bounds.left ? left : m_bounds.left;
        m_bounds.right = right > m_bounds.right ? right : m_bounds.right;
        m_bounds.top = top < m_bounds.top ? top : m_bounds.top;
        m_bounds.bottom = bottom > m_bounds.bottom ? bottom : m_bounds.bottom;
    }

    int m_width = 0, m_height = 0;
    int m_tilesX = 0;
    std::vector<Rows> m_rows;   // row after row of cells
    RECT m_bounds;
};

} // namespace platform

using platform::PixelDamage;
