#pragma once
#include "app/pages/CPropertyPage.h"
#include "app/pages/FFTDetailPageCore.h"

// The window of the settings page whose logic is FFTDetailPageCore.
class CFFTDetailPage : public FFTDetailPageCore, public CPropertyPage {
public:
    CFFTDetailPage() : CPropertyPage(*this, "IDD_FFT_DETAIL_PAGE", "FFT 詳細設定") {}
};
