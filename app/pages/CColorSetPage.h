#pragma once
#include "app/pages/CPropertyPage.h"
#include "app/pages/ColorSetPageCore.h"

class CDrawItemEvent;

// The window of the colour page: owner-drawn swatches and the colour chooser.
class CColorSetPage : public ColorSetPageCore, public CPropertyPage {
public:
    CColorSetPage();

protected:
    void OnLayoutMade() override;

private:
    void OnDrawItem(CDrawItemEvent& event);
    bool ChooseColor(COLORREF& color, COLORREF (&custom)[kCustomColors]);
};
