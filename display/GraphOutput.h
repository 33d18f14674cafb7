#pragma once
// The graph on paper and as a picture: margins between twips (1/1440 inch), hundredths of a
// millimetre and device dots, the printable rectangle of a page, and the drawing of the graph
// on a printer page or into a picture of fixed size.
#include <memory>

#include "display/CDrawWave.h"
#include "platform/gdi/CPicture.h"

// The margins left, top, right, bottom.
struct MarginRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const MarginRect&) const = default;
};

// a x b / c rounded to the nearest integer (halves away from zero) in 64 bits; -1 when c is 0.
int MulDiv(int a, int b, int c);
// Each of the four values times numerator / denominator with MulDiv.
void MulDivRect(MarginRect& result, const MarginRect& source, int numerator, int denominator);
// Each value to the nearest multiple of 10, a remainder of 5 away from zero.
void RoundRectTo10(MarginRect& rect);

// The page's drawing rectangle less the margins (twips), for dotsX x dotsY dots per inch.
GraphRectangle GetPrintRect(const GraphRectangle& page, const MarginRect& marginTwips, int dotsX, int dotsY);

// The graph's picture of its current mode drawn on a printer or picture context over rect,
// with the drawing lock held; the graph's own rectangle is restored afterwards.
int DrawGraphOn(CDraw3DWave& graph, CDC* dc, const GraphRectangle& rect);

// The picture copy: the graph drawn afresh over 1600 x 800 logical units, 160 x 80 mm.
constexpr int kPictureWidth = 1600;
constexpr int kPictureHeight = 800;
constexpr double kPictureWidthMm = 160.0;
constexpr double kPictureHeightMm = 80.0;
std::unique_ptr<CPicture> MakeGraphPicture(CDraw3DWave& graph);

constexpr int kTwipsPerInch = 1440;
constexpr int kHundredthMmPerInch = 2540;
constexpr int kDefaultMarginTwips = 567;   // 1 cm
