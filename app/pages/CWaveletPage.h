#pragma once
#include "app/pages/CPropertyPage.h"
#include "app/pages/WaveletPageCore.h"

// The window of the settings page whose logic is WaveletPageCore.
class CWaveletPage : public WaveletPageCore, public CPropertyPage {
public:
    CWaveletPage() : CPropertyPage(*this, "IDD_WAVELET_PAGE", "Wavelet 表示") {}
};
