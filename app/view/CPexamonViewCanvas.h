#pragma once
// The view's window: a plain canvas that shows the view's window picture and hands its input and
// size to the view. A paint redraws the picture first only when the view asked for a redraw; the
// refresh thread's pictures are just shown.
#include <wx/window.h>

#include "platform/ui/MainLoopCall.h"

class CPexamonView;

class CPexamonViewCanvas : public wxWindow {
public:
    CPexamonViewCanvas(wxWindow* parent, CPexamonView* view);
    ~CPexamonViewCanvas() override;

    // The next paint draws the picture afresh through the view.
    void RequestRedraw() { m_redraw = true; }
    // Asks for a repaint of the part of the window whose picture changed since it was last shown:
    // a live block redraws its curves, not the frame, the axes and the labels around them.
    void ShowPictureChanges();
    // Asks from any thread, under the drawing lock, for ShowPictureChanges on the window thread.
    void ShowPictureChangesSoon();

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMouse(wxMouseEvent& event);

    CPexamonView* m_view;
    bool m_redraw = true;
    platform::MainLoopCall m_showChanges{[this] { ShowPictureChanges(); }};
};
