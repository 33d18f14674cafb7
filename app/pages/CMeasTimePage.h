#pragma once
#include "app/pages/CPropertyPage.h"
#include "app/pages/MeasTimePageCore.h"

// The window of the capture-time page; it takes the FFT speed from the main window.
class CMeasTimePage : public MeasTimePageCore, public CPropertyPage {
public:
    CMeasTimePage() : CPropertyPage(*this, "IDD_MEAS_TIME_PAGE", "取り込み時間") {}

    void OnInitDialog() override;
};
