#pragma once
// The spectrum page's logic: frequency ranges per channel, the frequency and level axes, the
// fixed level ranges or the automatic range, the spectrum type and the dB reference.
#include "app/pages/PageCore.h"
#include "app/document/SheetSettings.h"

class FFTPageCore : public PageCore {
public:
    static constexpr int kFreqMin = 0;
    static constexpr int kFreqMax = 96000;
    static constexpr double kDbConstMin = 0.000001;
    static constexpr double kDbConstMax = 10000.0;

    void SetSettings(const SheetSettings& s);
    // Orders and separates the ranges, then stores every member.
    void GetSettings(SheetSettings& s);

    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnCommand(const std::string& id) override;
    void OnDeltaPos(const std::string& spin, int delta) override;

    // The enabling rule of the two level-range groups.
    void UpdateControls();
    void OnDefault();

    int m_AutoScale = 0;
    double m_DbMin = 0.0;
    double m_DbMax = 0.0;
    double m_LinearMax = 0.0;
    double m_LinearMin = 0.0;
    int m_Ch1Low = 0;
    int m_Ch1High = 0;
    int m_Ch2Low = 0;
    int m_Ch2High = 0;
    int m_SpectrumType = 0;   // Spector
    int m_FreqAxis = 0;       // FFTMemFlag
    int m_LevelAxis = 0;      // YDSP2: 0 linear, 1 dB
    double m_DbConst = 1.0;

protected:
    void DoDataExchange(DataExchange& dx) override;

private:
    void RefreshControls();
    void EnableDbGroup(bool enable);
    void EnableLinearGroup(bool enable);
};

// A frequency after its spin: on a multiple of 10, inside 0..96000.
int SteppedFrequency(int value, int delta);
