// The slider moves the engine's play position and, by display mode, redraws the view.
#include "app/frame/CSliderBar.h"

#include <wx/frame.h>

#include "app/view/CPexamonView.h"
#include "app/document/CPexamonDoc.h"
#include "sound/Common.h"

// Without a view neither the engine nor the status text changes, since the view holds both the
// time unit and the display mode.
void CSliderBar::MovePosition(int code)
{
    CPexamonView* view = m_pDoc->GetView();
    if (!view)
        return;
    CWaveWnd& w = m_pDoc->m_Wave;
    w.SetPosition(m_wndSlider->GetPos());
    // The time is read back from the engine, not worked out from the slider: 1.5 seconds shows as
    // 1.50 sec or 1500.0 msec.
    const double seconds = w.GetPositionSeconds();
    const std::string text = view->m_graph.SecFlg == 1 ? FormatText("Position : %.2lf sec", seconds)
                                                       : FormatText("Position : %.1lf msec", seconds * 1000);
    if (auto* frame = wxDynamicCast(GetParent(), wxFrame))
        frame->SetStatusText(wxString::FromUTF8(text), 0);
    switch (ActionFor(view->DisplayMode, code)) {
    case Action::Redraw:
        w.SetPosition(m_wndSlider->GetPos());
        view->DrawNow();
        break;
    case Action::KeyLeft:
        // A line step is left to the view's own arrow key handling.
        view->OnKeyDown(WXK_LEFT);
        break;
    case Action::KeyRight:
        view->OnKeyDown(WXK_RIGHT);
        break;
    case Action::None:
        break;
    }
}
