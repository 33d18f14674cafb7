/*
 * Converts page margins, derives the printable rectangle and draws the graph on a foreign device
 * context. MakeGraphPicture records through DrawGraphOn, which borrows the live graph object: it
 * swaps in another rectangle and context, paints, and puts them back under the shared drawing
 * lock.
 */
#include "display/GraphOutput.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "display/CDraw3DWave.h"
#include "platform/gdi/CMetaFileDC.h"
#include "appbase/CPexamonAppBase.h"

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const int64_t p = static_cast<int64_t>(a) * b;
    // Integer division cuts towards zero, so the rounding works on magnitudes and the sign is put
    // back afterwards: -7 x 1 / 2 becomes (7 + 1) / 2 = 4, hence -4. The quotient must fit an int.
    const int64_t q = (std::llabs(p) + std::llabs(static_cast<int64_t>(c)) / 2) / std::llabs(static_cast<int64_t>(c));
    return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

void MulDivRect(MarginRect& result, const MarginRect& source, int numerator, int denominator)
{
    result.left = MulDiv(source.left, numerator, denominator);
    result.top = MulDiv(source.top, numerator, denominator);
    result.right = MulDiv(source.right, numerator, denominator);
    result.bottom = MulDiv(source.bottom, numerator, denominator);
}

namespace {

int RoundTo10(int v)
{
    // The remainder takes the sign of v: -15 leaves -5 and becomes -20, while 14 becomes 10.
    const int r = v % 10;
    if (r >= 5)
        return v - r + 10;
    if (r <= -5)
        return v - r - 10;
    return v - r;
}

} // namespace

void RoundRectTo10(MarginRect& rect)
{
    rect.left = RoundTo10(rect.left);
    rect.top = RoundTo10(rect.top);
    rect.right = RoundTo10(rect.right);
    rect.bottom = RoundTo10(rect.bottom);
}

GraphRectangle GetPrintRect(const GraphRectangle& page, const MarginRect& margin, int dotsX, int dotsY)
{
    GraphRectangle r;
    // At 600 dots per inch a margin of 567 twips is 236.25, so 236 dots. The result is not clamped
    // to the page.
    r.left = page.left + MulDiv(margin.left, dotsX, kTwipsPerInch);
    r.top = page.top + MulDiv(margin.top, dotsY, kTwipsPerInch);
    r.right = page.right - MulDiv(margin.right, dotsX, kTwipsPerInch);
    r.bottom = page.bottom - MulDiv(margin.bottom, dotsY, kTwipsPerInch);
    return r;
}

int DrawGraphOn(CDraw3DWave& graph, CDC* dc, const GraphRectangle& rect)
{
    // The mutex is recursive, so a caller that already holds it may call this too.
    std::lock_guard<std::recursive_mutex> hold(CPexamonAppBase::m_csDraw);
    const GraphRectangle saved = graph.GraphRect;
    CDC* savedDc = graph.DrawRequest.dc;
    graph.GraphRect = rect;
    graph.DrawRequest.client = rect;
    graph.DrawRequest.dc = dc;
    const int result = graph.PaintBlock();
    graph.DrawRequest.dc = savedDc;
    graph.GraphRect = saved;
    return result;
}

std::unique_ptr<CPicture> MakeGraphPicture(CDraw3DWave& graph)
{
    CMetaFileDC meta;
    if (!meta.Create(kPictureWidth, kPictureHeight))
        return nullptr;
    GraphRectangle rect;
    rect.right = kPictureWidth;
    rect.bottom = kPictureHeight;
    DrawGraphOn(graph, &meta, rect);
    return meta.Close();
}
