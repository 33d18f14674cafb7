/*
 * Draws the colour page's swatches and opens the colour chooser for its logic. OnLayoutMade binds
 * drawing and focus handlers for each swatch found in the layout; OnDrawItem then asks
 * SwatchColor, by control name, which colour to paint. The logic reaches the chooser through the
 * m_ChooseColor callback.
 */
#include "app/pages/CColorSetPage.h"

#include "platform/ui/ColorDialog.h"

#include "shared/COwnerDrawButton.h"

namespace {

constexpr COLORREF kLightEdge = 0xFFFFFF;
constexpr COLORREF kShadowEdge = 0x808080;

// A COLORREF holds red in its lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
wxColour ToColour(COLORREF c)
{
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

CColorSetPage::CColorSetPage() : CPropertyPage(*this, "IDD_COLOR_PAGE", "色の設定")
{
    m_ChooseColor = [this](COLORREF& color, COLORREF (&custom)[kCustomColors]) { return ChooseColor(color, custom); };
}

void CColorSetPage::OnLayoutMade()
{
    for (const char* id : kSwatchIds) {
        wxWindow* swatch = FindWindow(id);
        if (!swatch)
            continue;
        // The handler is bound on the swatch's parent and limited to the swatch's id, so other
        // controls' draw events do not reach it.
        swatch->GetParent()->Bind(EVT_DRAW_ITEM, &CColorSetPage::OnDrawItem, this, swatch->GetId());
        // The focused swatch carries a frame: repaint when the focus comes and goes.
        auto repaint = [swatch](wxFocusEvent& e) {
            swatch->Refresh();
            e.Skip();
        };
        swatch->Bind(wxEVT_SET_FOCUS, repaint);
        swatch->Bind(wxEVT_KILL_FOCUS, repaint);
    }
}

void CColorSetPage::OnDrawItem(CDrawItemEvent& event)
{
    auto* swatch = dynamic_cast<wxWindow*>(event.GetEventObject());
    COLORREF* color = swatch ? SwatchColor(swatch->GetName().utf8_string()) : nullptr;
    if (!color) {
        event.Skip();
        return;
    }
    const DRAWITEMSTRUCT& item = event.Item();
    wxDC& dc = *item.hDC;
    int left = item.rcItem.GetLeft(), top = item.rcItem.GetTop();
    // These edges lie one past the last pixel, hence the -1 below: left 0 and width 20 give right
    // 20, and the last column is 19.
    int right = left + item.rcItem.GetWidth(), bottom = top + item.rcItem.GetHeight();

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToColour(*color)));
    dc.DrawRectangle(item.rcItem);
    const wxPen earlier = *wxBLACK_PEN;
    dc.SetPen(wxPen(ToColour(kLightEdge), 2));
    dc.DrawLine(left, bottom - 1, left, top);
    dc.DrawLine(left, top, right - 1, top);
    dc.SetPen(wxPen(ToColour(kShadowEdge), 2));
    dc.DrawLine(right - 1, top, right - 1, bottom - 1);
    dc.DrawLine(right - 1, bottom - 1, left, bottom - 1);
    dc.SetPen(earlier);
    if (wxWindow::FindFocus() == swatch) {
        // DrawLines does not close a figure, so the first corner is repeated as the fifth point.
        wxPoint frame[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}, {left, top}};
        dc.DrawLines(5, frame);
    }
}

bool CColorSetPage::ChooseColor(COLORREF& color, COLORREF (&custom)[kCustomColors])
{
    return platform::ChooseColor(wxGetTopLevelParent(this), color, custom);
}
