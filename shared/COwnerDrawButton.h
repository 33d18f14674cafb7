#pragma once
// A push button that paints nothing itself: its parent draws it on each paint, told the button's
// id, what changed and whether it is held down. A click (press and release over the button, or
// Space/Enter while it has the focus) sends the usual button event.
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/xrc/xmlres.h>

// What changed since the last paint, and the button's state.
constexpr unsigned ODA_DRAWENTIRE = 0x0001;
constexpr unsigned ODA_SELECT = 0x0002;
constexpr unsigned ODS_SELECTED = 0x0001;

struct DRAWITEMSTRUCT {
    int CtlID = 0;
    unsigned itemAction = ODA_DRAWENTIRE;
    unsigned itemState = 0;
    wxDC* hDC = nullptr;
    wxRect rcItem;
};

class CDrawItemEvent : public wxEvent {
public:
    CDrawItemEvent(wxEventType type, int id, const DRAWITEMSTRUCT& item) : wxEvent(id, type), m_item(item) {}
    wxEvent* Clone() const override { return new CDrawItemEvent(*this); }
    const DRAWITEMSTRUCT& Item() const { return m_item; }

private:
    DRAWITEMSTRUCT m_item;
};

wxDECLARE_EVENT(EVT_DRAW_ITEM, CDrawItemEvent);

class COwnerDrawButton : public wxControl {
public:
    COwnerDrawButton() = default;
    COwnerDrawButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);

    bool IsPressed() const { return m_pressed; }
    bool AcceptsFocus() const override { return true; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void SetPressed(bool pressed);
    void Click();

    bool m_pressed = false;
    bool m_tracking = false;
    unsigned m_nextAction = ODA_DRAWENTIRE;

    wxDECLARE_DYNAMIC_CLASS(COwnerDrawButton);
};

// Lets dialog layouts name the button: <object class="COwnerDrawButton"> with a <label>.
class COwnerDrawButtonXmlHandler : public wxXmlResourceHandler {
public:
    COwnerDrawButtonXmlHandler();
    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(COwnerDrawButtonXmlHandler);
};
