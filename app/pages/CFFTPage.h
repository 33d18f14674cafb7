#pragma once
#include "app/pages/CPropertyPage.h"
#include "app/pages/FFTPageCore.h"

// The window of the settings page whose logic is FFTPageCore.
class CFFTPage : public FFTPageCore, public CPropertyPage {
public:
    CFFTPage() : CPropertyPage(*this, "IDD_FFT_PAGE", "FFT 表示") {}
};
