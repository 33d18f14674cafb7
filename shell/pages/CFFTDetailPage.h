#pragma once
#include "shell/pages/CPropertyPage.h"
#include "shell/pages/FFTDetailPageCore.h"

// The window of the settings page whose logic is FFTDetailPageCore.
class CFFTDetailPage : public FFTDetailPageCore, public CPropertyPage {
public:
    CFFTDetailPage() : CPropertyPage(*this, "IDD_FFT_DETAIL_PAGE", "FFT 詳細設定") {}
};
