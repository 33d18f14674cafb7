#include "app/view/CPexamonViewCanvas.h"

#include <algorithm>
#include <vector>

#include <wx/dcclient.h>

#include "app/view/CPexamonView.h"
#include "app/CPexamonApp.h"
#include "platform/ui/WindowRepaint.h"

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
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_view->OnCaptureLost(); });
}

CPexamonViewCanvas::~CPexamonViewCanvas()
{
    if (m_view)
        m_view->CanvasGone(this);
}

void CPexamonViewCanvas::OnPaint(wxPaintEvent&)
{
    if (m_redraw) {
        m_redraw = false;
        m_view->DrawNow();
    }
#ifdef __WXGTK3__
    // The toolkit's own context of the paint, clipped to what is repainted, is all the picture
    // needs: the framework's device context around it would be made and unmade for every block.
    if (cairo_t* cr = GTKPaintContext())
        m_view->m_Picture.Paint(cr, CPexamonApp::m_csDraw);
    else
#endif
    {
        wxPaintDC dc(this);
        m_view->m_Picture.Paint(dc, CPexamonApp::m_csDraw);
    }
    // A drawing that came between the last taking of the changes and this paint asked for no
    // repaint of its own (one was still due): its part follows with the next frame.
    ShowPictureChanges();
}

void CPexamonViewCanvas::ShowPictureChanges()
{
    // One box per row of cells around what changed in it: a spectrum's curves change a band at
    // the noise floor across the pane and narrow peaks above it, which one box around everything
    // would turn into the whole pane. A few boxes a block keep the toolkit's region cheap, and they
    // join it at once.
    std::vector<wxRect> boxes;
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        platform::PixelDamage& changes = m_view->m_Picture.GetDC()->Changes(CDC::ChangeReader::Screen);
        if (changes.Empty())
            return;
        std::vector<RECT> rows((changes.Height() + platform::PixelDamage::kTileHeight - 1) /
                               platform::PixelDamage::kTileHeight);
        changes.ForEachBand(changes.Bounds(), [&](const RECT& r) {
            RECT& row = rows[static_cast<size_t>(r.top / platform::PixelDamage::kTileHeight)];
            row = row.right > row.left ? RECT{std::min(row.left, r.left), std::min(row.top, r.top),
                                              std::max(row.right, r.right), std::max(row.bottom, r.bottom)}
                                       : r;
        });
        changes.Clear();
        for (const RECT& r : rows)
            if (r.right > r.left && r.bottom > r.top)
                boxes.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    platform::RefreshBoxes(this, boxes);
}

void CPexamonViewCanvas::ShowPictureChangesSoon()
{
    // Once for every drawing the picture asks to have shown: that call wakes the window thread for
    // it alone, where a framework event would also send idle events to every window.
    if (!m_showChanges.Post())
        CallAfter([this] { ShowPictureChanges(); });
}

void CPexamonViewCanvas::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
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
