/*
 * Records changed pixels as a row range per cell plus one box around them all. Mark and MarkLine
 * split their area by columns of cells and pass each part to MarkTile, which widens both.
 */
#include "platform/gdi/PixelDamage.h"

#include <cmath>

namespace platform {

void PixelDamage::Reset(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_tilesX = (m_width + kTileWidth - 1) / kTileWidth;
    // Sizes round up to whole cells: a width of 100 needs 7 columns of 16.
    m_rows.assign(static_cast<size_t>(m_tilesX) * ((m_height + kTileHeight - 1) / kTileHeight), Rows{});
    MarkAll();
}

void PixelDamage::MarkAll()
{
    Clear();
    Mark(0, 0, m_width, m_height);
}

void PixelDamage::Clear()
{
    for (Rows& r : m_rows)
        r = Rows{};
    m_bounds = RECT{};
}

void PixelDamage::Mark(int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    right = std::min(right, m_width);
    if (left >= right || top >= bottom)
        return;
    // right is exclusive, hence the -1: columns 10 to 40 touch cells 0, 1 and 2, and cell 1 gets
    // 16 to 32.
    for (int t = left / kTileWidth; t <= (right - 1) / kTileWidth; ++t)
        MarkTile(t, top, bottom, std::max(left, t * kTileWidth), std::min(right, (t + 1) * kTileWidth));
}

void PixelDamage::MarkLine(int x0, int y0, int x1, int y1)
{
    const int xa = std::min(x0, x1), xb = std::max(x0, x1);
    const int ya = std::min(y0, y1), yb = std::max(y0, y1);
    const int left = std::max(xa, 0), right = std::min(xb, m_width - 1);   // columns, inclusive
    if (left > right || yb < 0 || ya >= m_height)
        return;
    // A vertical line always ends here, so the slope below never divides by zero.
    if (left / kTileWidth == right / kTileWidth || ya == yb) {
        Mark(left, ya, right + 1, yb + 1);
        return;
    }
    // The ideal line's rows over each column's width, with a pixel to spare on either side for
    // the walk's rounding, and never beyond the line's own rows.
    const double slope = (double(y1) - y0) / (double(x1) - x0);
    auto rowAt = [&](double x) { return y0 + (x - x0) * slope; };
    for (int t = left / kTileWidth; t <= right / kTileWidth; ++t) {
        const int c0 = std::max(left, t * kTileWidth), c1 = std::min(right, (t + 1) * kTileWidth - 1);
        // Half a pixel either way covers the full width of the end columns. For (0,0) to (31,31)
        // the first cell spans -0.5 to 15.5, which widens to rows 0 to 17.
        const double ra = rowAt(c0 - 0.5), rb = rowAt(c1 + 0.5);
        const double lo = std::max(std::floor(std::min(ra, rb)) - 1, double(ya));
        const double hi = std::min(std::ceil(std::max(ra, rb)) + 1, double(yb));
        // Limited to just around the picture while still double, so that the casts stay in range
        // for far-off ends.
        MarkTile(t, static_cast<int>(std::max(lo, -1.0)), static_cast<int>(std::min(hi, double(m_height))) + 1, c0,
                 c1 + 1);
    }
}

} // namespace platform
