#pragma once
// The wavelet page's logic: the wavelet, the levels shown, line or bar graphs, and an automatic
// scale (per level or common) or fixed ranges for the signal row and the levels.
#include "app/pages/PageCore.h"
#include "app/document/SheetSettings.h"

class WaveletPageCore : public PageCore {
public:
    static constexpr int kWavelets = 17;
    static const char* const kWaveletNames[kWavelets];

    void SetSettings(const SheetSettings& s);
    // Levels and ranges stored in order, smaller end first.
    void GetSettings(SheetSettings& s) const;

    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnCommand(const std::string& id) override;
    void OnSelChange(const std::string& id) override;
    void OnDeltaPos(const std::string& spin, int delta) override;

    void EnableFixedRange(int autoScale);
    void OnDefault();

    int m_Wavelet = 0;
    int m_CommonScale = 0;
    int m_GraphStyle = 0;     // 0 line, 1 bar
    int m_FirstLevel = 0;
    int m_LastLevel = 0;
    int m_AutoScale = 0;
    double m_SignalMin = 0.0;
    double m_SignalMax = 0.0;
    double m_WaveletMax = 0.0;
    double m_WaveletMin = 0.0;

protected:
    void DoDataExchange(DataExchange& dx) override;
};
