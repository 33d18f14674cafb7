#pragma once
// One printed page of the graph, for wx's GTK printing and its preview (print to a file counts
// as a printer): the page less the margins, in the device's dots, drawn by the given drawer on a
// printer context over the page's cairo context.
#include <functional>

#include <wx/print.h>

#include "display/GraphOutput.h"

class CGraphPrintout : public wxPrintout {
public:
    // Draws the graph over the rectangle; 1 when it drew.
    using Drawer = std::function<int(CDC* dc, const GraphRectangle& rect)>;

    CGraphPrintout(Drawer drawer, const MarginRect& marginTwips);

    bool OnPrintPage(int page) override;
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;

    // The rectangle the last page was drawn into.
    GraphRectangle m_rcLastPage;

private:
    Drawer m_drawer;
    MarginRect m_margins;
};
