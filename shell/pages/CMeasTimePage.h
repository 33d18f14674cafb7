#pragma once
#include "shell/pages/CPropertyPage.h"
#include "shell/pages/MeasTimePageCore.h"

// The window of the settings page whose logic is MeasTimePageCore.
class CMeasTimePage : public MeasTimePageCore, public CPropertyPage {
public:
    CMeasTimePage() : CPropertyPage(*this, "IDD_MEAS_TIME_PAGE", "取り込み時間") {}
};
