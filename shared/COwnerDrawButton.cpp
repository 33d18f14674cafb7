/*
 * Turns mouse and key input into two events: a draw event to the parent on each paint, and a
 * button event for a click. A press captures the mouse and starts tracking, motion switches the
 * pressed look as the pointer leaves or returns, and the release decides whether it was a click.
 * SetPressed records why the next paint is due, and OnPaint passes that reason on once. The XML
 * handler creates the button from dialog layouts.
 */
#include "shared/COwnerDrawButton.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

wxDEFINE_EVENT(EVT_DRAW_ITEM, CDrawItemEvent);

wxIMPLEMENT_DYNAMIC_CLASS(COwnerDrawButton, wxControl);
wxIMPLEMENT_DYNAMIC_CLASS(COwnerDrawButtonXmlHandler, wxXmlResourceHandler);

COwnerDrawButton::COwnerDrawButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    Create(parent, id, label, pos, size, style);
}

bool COwnerDrawButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                              const wxSize& size, long style)
{
    // A full repaint on resize, since the parent may arrange the caption anew for the new size.
    if (!wxControl::Create(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE))
        return false;
    // The label has to be set before SetInitialSize below, which takes missing dimensions from
    // DoGetBestSize, and that measures the label.
    SetLabel(label);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &COwnerDrawButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &COwnerDrawButton::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click instead of a press; without this
    // line it would not count as a click.
    Bind(wxEVT_LEFT_DCLICK, &COwnerDrawButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &COwnerDrawButton::OnLeftUp, this);
    Bind(wxEVT_MOTION, &COwnerDrawButton::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &COwnerDrawButton::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &COwnerDrawButton::OnKeyDown, this);
    SetInitialSize(size);
    return true;
}

wxSize COwnerDrawButton::DoGetBestSize() const
{
    // Room for the label in the parent's link font size with a little margin.
    wxClientDC dc(const_cast<COwnerDrawButton*>(this));
    // The same font as CAboutDlg::OnDrawItem uses; if the two differ, the measured size no longer
    // suits the drawn caption. A text of 100 by 14 pixels gives 108 by 18.
    dc.SetFont(wxFont(wxFontInfo(9).FaceName("Arial").Underlined()));
    wxSize text = dc.GetTextExtent(GetLabel());
    return wxSize(text.x + 8, text.y + 4);
}

void COwnerDrawButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    DRAWITEMSTRUCT item;
    item.CtlID = GetId();
    item.itemAction = m_nextAction;
    item.itemState = m_pressed ? ODS_SELECTED : 0;
    // The DC lives only until this method returns, so the event must be handled at once and never
    // queued, and a handler must not keep the pointer.
    item.hDC = &dc;
    item.rcItem = wxRect(GetClientSize());
    // ODA_SELECT holds for one paint; later paints report a full draw until the pressed state
    // changes again.
    m_nextAction = ODA_DRAWENTIRE;
    CDrawItemEvent event(EVT_DRAW_ITEM, GetId(), item);
    event.SetEventObject(this);
    // Sent straight to the parent, because an event that is not a command event does not travel up
    // the window tree by itself.
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(event);
}

void COwnerDrawButton::SetPressed(bool pressed)
{
    // Motion events call this over and over while the button is held; only a real change causes a
    // repaint.
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_nextAction = ODA_SELECT;
    Refresh();
}

void COwnerDrawButton::OnLeftDown(wxMouseEvent&)
{
    SetFocus();
    // With the capture, motion and release still arrive here when the pointer is outside the
    // button.
    if (!HasCapture())
        CaptureMouse();
    m_tracking = true;
    SetPressed(true);
}

void COwnerDrawButton::OnMotion(wxMouseEvent& event)
{
    if (m_tracking)
        SetPressed(wxRect(GetClientSize()).Contains(event.GetPosition()));
}

void COwnerDrawButton::OnLeftUp(wxMouseEvent& event)
{
    // A release without a press on this button, or after the capture was lost, is no click.
    if (!m_tracking)
        return;
    m_tracking = false;
    if (HasCapture())
        ReleaseMouse();
    bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    SetPressed(false);
    // The click comes last, when the capture is released and the pressed state undone, so a
    // handler that opens a dialog does not start with the mouse still captured.
    if (inside)
        Click();
}

void COwnerDrawButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone here and must not be released again; ending the tracking keeps a
    // later release from clicking.
    m_tracking = false;
    SetPressed(false);
}

void COwnerDrawButton::OnKeyDown(wxKeyEvent& event)
{
    int key = event.GetKeyCode();
    if (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
        Click();
    else
        event.Skip();
}

void COwnerDrawButton::Click()
{
    // A command event travels up to the parents, so the dialog can bind its handler by the
    // button's id.
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

COwnerDrawButtonXmlHandler::COwnerDrawButtonXmlHandler()
{
    AddWindowStyles();
}

wxObject* COwnerDrawButtonXmlHandler::DoCreateResource()
{
    // Uses an instance supplied by the loader if there is one, otherwise makes an empty button;
    // hence the separate Create call.
    XRC_MAKE_INSTANCE(button, COwnerDrawButton)
    button->Create(m_parentAsWindow, GetID(), GetParamValue("label"), GetPosition(), GetSize(), GetStyle("style", wxBORDER_NONE));
    // Pages find their controls by the layout's names.
    button->SetName(GetName());
    SetupWindow(button);
    return button;
}

bool COwnerDrawButtonXmlHandler::CanHandle(wxXmlNode* node)
{
    return IsOfClass(node, "COwnerDrawButton");
}
