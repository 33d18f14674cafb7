// The view's keys and mouse: zoom and move of the flat displays, and the mouse handed to the graph.
#include <algorithm>
#include <cmath>

#include <wx/cursor.h>
#include <wx/utils.h>

#include "app/view/CPexamonView.h"
#include "app/view/CPexamonViewCanvas.h"
#include "app/CPexamonApp.h"
#include "app/document/CPexamonDoc.h"

namespace {

// The first moves after a file is opened come from the window appearing under the pointer.
constexpr int kIgnoredFirstMoves = 2;
constexpr int kMinMoveBytes = 4;

struct Factors {
    double zoom;
    int move;
};

} // namespace

bool CPexamonView::KeyIsDownNow(int keyCode)
{
    return wxGetKeyState(static_cast<wxKeyCode>(keyCode));
}

void CPexamonView::OnKeyDown(int)
{
    HandleArrowKeys();
}

void CPexamonView::HandleArrowKeys()
{
    if (DisplayMode > 2)
        return;
    CPexamonDoc* doc = GetDocument();
    if (!doc)
        return;
    const bool shift = KeyIsDown(WXK_SHIFT), ctrl = KeyIsDown(WXK_CONTROL);
    const Factors f = ctrl && shift ? Factors{90, 270} : ctrl ? Factors{30, 90} : shift ? Factors{10, 30} : Factors{1, 1};
    const bool up = KeyIsDown(WXK_UP), down = KeyIsDown(WXK_DOWN);
    const bool left = KeyIsDown(WXK_LEFT), right = KeyIsDown(WXK_RIGHT);
    CWaveWnd& w = doc->m_Wave;
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        CDraw3DWave& g = m_graph;
        if (g.WaveRange > g.MaxRange)
            g.WaveRange = g.MaxRange;
        const double step = g.WaveRange / 100.0 * f.zoom;
        if (g.WaveFitFlg)
            g.WaveRange = g.MaxRange;
        // Both held: each applies, with the step taken before either.
        if (up) {
            g.WaveFitFlg = 0;
            g.WaveRange = std::max(g.WaveRange - step, 1.0);
        }
        if (down) {
            g.WaveFitFlg = 0;
            g.WaveRange = std::min(g.WaveRange + step, static_cast<double>(g.MaxRange));
        }
        // Without a range there is nothing to zoom or move over.
        if ((left || right) && g.MaxRange > 0) {
            int64_t position = 0, length = 0;
            w.GetPosition(position, length);
            // No file: there is no position to move.
            if (length > 0) {
                int64_t d = f.move * static_cast<int64_t>(g.DataCount * g.WaveRange / g.MaxRange / 100.0);
                d = std::max<int64_t>(d, kMinMoveBytes);
                int64_t to = right ? position + d : position - d;
                to = std::max<int64_t>(to, 0);
                if (to > length)
                    to = length - 1;
                w.SetPosition(to);
                doc->Frame().SetSliderPos(w.m_Position);
            }
        }
        if (!up && !down && !left && !right)
            return;
        g.CursorDrawn = 0;
    }
    DrawNow();
}

// The graph's marker and 3-D handlers draw on the window picture; they take the drawing lock
// themselves, so they fall between two live blocks.
namespace {

POINT At(int x, int y)
{
    POINT p;
    p.x = x;
    p.y = y;
    return p;
}

} // namespace

void CPexamonView::OnLButtonDown(int x, int y)
{
    if (CDC* dc = m_graph.WindowDC)
        m_graph.LButtonDown(dc, 0, At(x, y), this);
}

void CPexamonView::OnLButtonUp(int x, int y)
{
    if (CDC* dc = m_graph.WindowDC)
        m_graph.LButtonUp(dc, 0, At(x, y), this);
}

void CPexamonView::OnRButtonDown(int x, int y)
{
    if (CDC* dc = m_graph.WindowDC)
        m_graph.RButtonDown(dc, 0, At(x, y), this);
}

void CPexamonView::OnRButtonUp(int x, int y)
{
    if (CDC* dc = m_graph.WindowDC)
        m_graph.RButtonUp(dc, 0, At(x, y), this);
}

bool CPexamonView::OnMouseMove(int x, int y)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    if (!m_graph.Analysed)
        return false;
    ++m_nMouseMoves;
    int mode = SoundRuns() ? 1 : FileLoaded() ? 2 : 0;
    if (m_nMouseMoves <= kIgnoredFirstMoves)
        mode = 0;
    m_bCursorChosen = false;
    if (mode != 0) {
        m_graph.CursorState = mode;
        if (CDC* dc = m_graph.WindowDC)
            m_graph.MouseMove(dc, 0, At(x, y), this);
    }
    // A shape the graph chose lasts one move: off the marker the window's own cursor comes back.
    // A rotation holds the mouse, and its cursor, until the button is let go.
    if (!m_bCursorChosen && m_pCanvas && !m_pCanvas->HasCapture() && m_pCanvas->GetCursor().IsOk())
        m_pCanvas->SetCursor(wxNullCursor);
    return true;
}

void CPexamonView::OnCaptureLost()
{
    m_graph.CaptureLost(this);
}

void CPexamonView::RedrawNow(CDC* dc)
{
    OnDraw(dc);
}

void CPexamonView::InvalidateAll()
{
    Invalidate();
}

void CPexamonView::CaptureMouse()
{
    if (m_pCanvas && !m_pCanvas->HasCapture())
        m_pCanvas->CaptureMouse();
}

void CPexamonView::ReleaseMouse()
{
    if (m_pCanvas && m_pCanvas->HasCapture())
        m_pCanvas->ReleaseMouse();
}

void CPexamonView::SetMouseCursor(int resource)
{
    m_bCursorChosen = true;
    if (!m_pCanvas)
        return;
    // The rotation and marker cursors are the toolkit's nearest stock shapes.
    constexpr int kRotateCursor = 149, kMarkerCursor = 154;
    const wxStockCursor shape = resource == kRotateCursor ? wxCURSOR_SIZING
                                : resource == kMarkerCursor ? wxCURSOR_SIZEWE
                                                            : wxCURSOR_ARROW;
    m_pCanvas->SetCursor(wxCursor(shape));
}
