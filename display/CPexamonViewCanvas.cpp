/*
 * Connects a wxWidgets window to its CPexamonView: input events are passed on to the view, and
 * paint events show the view's picture. A resize only sets m_redraw, and the next paint then has
 * the view draw before the picture is copied to the screen. The handlers use m_view without a
 * test, so it must be valid whenever events arrive.
 */
#include "display/CPexamonViewCanvas.h"

#include <wx/dcclient.h>

#include "display/CPexamonView.h"
#include "shell/CPexamonApp.h"

CPexamonViewCanvas::CPexamonViewCanvas(wxWindow* parent, CPexamonView* view)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
      m_view(view)
{
    // The picture covers the whole client area: nothing is erased before it is shown.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CPexamonViewCanvas::OnPaint, this);
    Bind(wxEVT_SIZE, &CPexamonViewCanvas::OnSize, this);
    Bind(wxEVT_KEY_DOWN, &CPexamonViewCanvas::OnKeyDown, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MOTION})
        Bind(type, &CPexamonViewCanvas::OnMouse, this);
    // wxWidgets requires a window that captures the mouse to handle the loss of the capture.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_view->OnCaptureLost(); });
}

CPexamonViewCanvas::~CPexamonViewCanvas()
{
    if (m_view)
        m_view->CanvasGone(this);
}

void CPexamonViewCanvas::OnPaint(wxPaintEvent&)
{
    // The paint DC must be created in every paint event, even with nothing to draw, because it
    // marks the area as repainted.
    wxPaintDC dc(this);
    if (m_redraw) {
        // Cleared before drawing, so that a request raised during DrawNow would stay set for the
        // next paint.
        m_redraw = false;
        m_view->DrawNow();
    }
    m_view->m_Picture.Paint(dc, CPexamonApp::m_csDraw);
}

void CPexamonViewCanvas::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    // The view must know the new size before the redraw that is requested next.
    m_view->OnSize(size.x, size.y);
    m_redraw = true;
    Refresh(false);
    event.Skip();
}

void CPexamonViewCanvas::OnKeyDown(wxKeyEvent& event)
{
    m_view->OnKeyDown(event.GetKeyCode());
    event.Skip();
}

void CPexamonViewCanvas::OnMouse(wxMouseEvent& event)
{
    const int x = event.GetX(), y = event.GetY();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        // Key events go to the focused window, so a click makes the canvas receive them.
        SetFocus();
        m_view->OnLButtonDown(x, y);
    } else if (type == wxEVT_LEFT_UP) {
        m_view->OnLButtonUp(x, y);
    } else if (type == wxEVT_RIGHT_DOWN) {
        m_view->OnRButtonDown(x, y);
    } else if (type == wxEVT_RIGHT_UP) {
        m_view->OnRButtonUp(x, y);
    } else if (type == wxEVT_MOTION) {
        // Until the graph has analysed a block a move does nothing, not even the default handling.
        if (!m_view->OnMouseMove(x, y))
            return;
    }
    event.Skip();
}
