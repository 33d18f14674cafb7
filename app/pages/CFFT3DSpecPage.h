#pragma once
#include "app/pages/CPropertyPage.h"
#include "app/pages/FFT3DSpecPageCore.h"

// The window of the settings page whose logic is FFT3DSpecPageCore.
class CFFT3DSpecPage : public FFT3DSpecPageCore, public CPropertyPage {
public:
    CFFT3DSpecPage() : CPropertyPage(*this, "IDD_FFT_3D_PAGE", "FFT３次元スペクトル表示設定") {}
};
