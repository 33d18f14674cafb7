#pragma once
// The bar at the foot of the main window: play and stop buttons and the position slider. Once a
// document has given itself to the bar, moving the slider moves the engine's play position.
#include <wx/toolbar.h>

#include "app/frame/CSliderCtrl2.h"

class CPexamonDoc;

class CSliderBar : public wxToolBar {
public:
    // The trackbar's scroll codes, as the slider reports its moves.
    enum ScrollCode {
        SB_LINELEFT = 0,
        SB_LINERIGHT = 1,
        SB_PAGELEFT = 2,
        SB_PAGERIGHT = 3,
        SB_THUMBPOSITION = 4,
        SB_THUMBTRACK = 5,
        SB_LEFT = 6,
        SB_RIGHT = 7,
        SB_ENDSCROLL = 8,
    };
    // What a slider move does beyond setting the position, by display mode and scroll code.
    enum class Action { None, Redraw, KeyLeft, KeyRight };
    static Action ActionFor(int displayMode, int code);
    // The scroll code of a wx scroll event type; -1 for any other event.
    static int ScrollCodeOf(wxEventType type);

    static constexpr int kBarHeight = 30;
    static constexpr int kSliderWidth = 600;

    CSliderBar() = default;
    // The bar with its two buttons and the slider in place of its separator.
    bool Create(wxWindow* parent);

    void OnHScroll(int code, wxWindow* scrollBar);

    CPexamonDoc* m_pDoc = nullptr;
    // Owned by the bar's tool that holds it, as wx has it: the bar destroys it.
    CSliderCtrl2* m_wndSlider = nullptr;

private:
    // The engine's position, the status text and the redraw (CSliderBarPosition.cpp).
    void MovePosition(int code);
    void OnSliderScroll(wxScrollEvent& event);
};
