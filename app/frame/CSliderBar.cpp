/*
 * Builds the bar's play and stop buttons and its slider, and turns the slider's wx scroll events
 * into trackbar codes. An event passes from OnSliderScroll through ScrollCodeOf to OnHScroll,
 * which lets MovePosition act on it once a document is set. ActionFor then decides, from the
 * display mode and the code, what follows the move. Events arrive only after Create has succeeded,
 * since binding them is its last step.
 */
#include "app/frame/CSliderBar.h"

#include <wx/artprov.h>
#include <wx/xrc/xmlres.h>

#include "app/CommandIds.h"

namespace {

// A theme that lacks the named art gives an invalid bitmap; the bitmap from the XRC resources then
// takes its place.
wxBitmap ButtonBitmap(const char* themeName, const char* ownName)
{
    wxBitmap b = wxArtProvider::GetBitmap(themeName, wxART_TOOLBAR, wxSize(16, 16));
    return b.IsOk() ? b : wxXmlResource::Get()->LoadBitmap(ownName);
}

} // namespace

// Example: SB_THUMBTRACK gives Redraw in mode 1 but None in mode 3, where SB_ENDSCROLL is the one
// code that redraws. Modes outside 0 to 4 give None for every code.
CSliderBar::Action CSliderBar::ActionFor(int displayMode, int code)
{
    if (displayMode >= 0 && displayMode <= 2) {
        switch (code) {
        case SB_PAGELEFT:
        case SB_PAGERIGHT:
        case SB_THUMBTRACK:
        // Home and End jump as far as a page step can: the picture follows them the same way.
        case SB_LEFT:
        case SB_RIGHT:
            return Action::Redraw;
        case SB_LINELEFT:
            return Action::KeyLeft;
        case SB_LINERIGHT:
            return Action::KeyRight;
        // SB_THUMBPOSITION and SB_ENDSCROLL end up here, so letting go of the thumb adds no
        // further redraw in these modes.
        default:
            return Action::None;
        }
    }
    // The history displays draw a whole file pass: only once the thumb is let go.
    if ((displayMode == 3 || displayMode == 4) && code == SB_ENDSCROLL)
        return Action::Redraw;
    return Action::None;
}

// The wx event types are variables set at run time, not constants, so they cannot be case labels
// of a switch.
int CSliderBar::ScrollCodeOf(wxEventType type)
{
    if (type == wxEVT_SCROLL_LINEUP)
        return SB_LINELEFT;
    if (type == wxEVT_SCROLL_LINEDOWN)
        return SB_LINERIGHT;
    if (type == wxEVT_SCROLL_PAGEUP)
        return SB_PAGELEFT;
    if (type == wxEVT_SCROLL_PAGEDOWN)
        return SB_PAGERIGHT;
    if (type == wxEVT_SCROLL_THUMBRELEASE)
        return SB_THUMBPOSITION;
    if (type == wxEVT_SCROLL_THUMBTRACK)
        return SB_THUMBTRACK;
    if (type == wxEVT_SCROLL_TOP)
        return SB_LEFT;
    if (type == wxEVT_SCROLL_BOTTOM)
        return SB_RIGHT;
    if (type == wxEVT_SCROLL_CHANGED)
        return SB_ENDSCROLL;
    return -1;
}

bool CSliderBar::Create(wxWindow* parent)
{
    if (!wxToolBar::Create(parent, IDW_SLIDER_BAR, wxDefaultPosition, wxSize(-1, kBarHeight),
                           wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER))
        return false;
    SetToolBitmapSize(wxSize(16, 16));
    AddTool(ID_PLAY, "再生", ButtonBitmap("media-playback-start", "IDB_PLAY_SMALL"), "再生");
    AddTool(ID_STOP, "停止", ButtonBitmap("media-playback-stop", "IDB_STOP_SMALL"), "停止");
    AddSeparator();
    m_wndSlider = new CSliderCtrl2;
    if (!m_wndSlider->Create(this, IDC_POSITION_SLIDER, wxDefaultPosition, wxSize(kSliderWidth, -1))) {
        // The tool bar has not taken the control over yet, so it is deleted here; the null pointer
        // tells users of the bar that there is no slider.
        delete m_wndSlider;
        m_wndSlider = nullptr;
        return false;
    }
    AddControl(m_wndSlider);
    if (!Realize())
        return false;
    m_wndSlider->Bind(wxEVT_SCROLL_LINEUP, &CSliderBar::OnSliderScroll, this);
    m_wndSlider->Bind(wxEVT_SCROLL_LINEDOWN, &CSliderBar::OnSliderScroll, this);
    m_wndSlider->Bind(wxEVT_SCROLL_PAGEUP, &CSliderBar::OnSliderScroll, this);
    m_wndSlider->Bind(wxEVT_SCROLL_PAGEDOWN, &CSliderBar::OnSliderScroll, this);
    m_wndSlider->Bind(wxEVT_SCROLL_THUMBRELEASE, &CSliderBar::OnSliderScroll, this);
    m_wndSlider->Bind(wxEVT_SCROLL_THUMBTRACK, &CSliderBar::OnSliderScroll, this);
    m_wndSlider->Bind(wxEVT_SCROLL_TOP, &CSliderBar::OnSliderScroll, this);
    m_wndSlider->Bind(wxEVT_SCROLL_BOTTOM, &CSliderBar::OnSliderScroll, this);
    m_wndSlider->Bind(wxEVT_SCROLL_CHANGED, &CSliderBar::OnSliderScroll, this);
    return true;
}

void CSliderBar::OnSliderScroll(wxScrollEvent& event)
{
    int code = ScrollCodeOf(event.GetEventType());
    if (code >= 0)
        OnHScroll(code, m_wndSlider);
    event.Skip();
}

void CSliderBar::OnHScroll(int code, wxWindow* scrollBar)
{
    // MovePosition uses m_pDoc without a check of its own, so a move made before a document is set
    // must end here.
    if (!m_pDoc || scrollBar != m_wndSlider)
        return;
    MovePosition(code);
}
