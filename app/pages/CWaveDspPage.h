#pragma once
#include "app/pages/CPropertyPage.h"
#include "app/pages/WaveDspPageCore.h"

// The window of the settings page whose logic is WaveDspPageCore.
class CWaveDspPage : public WaveDspPageCore, public CPropertyPage {
public:
    CWaveDspPage() : CPropertyPage(*this, "IDD_WAVE_PAGE", "WAVE表示") {}
};
