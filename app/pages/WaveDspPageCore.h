#pragma once
// The waveform page's logic: the shown width (or the whole capture time), linear or dB
// amplitude, automatic or fixed range, and the two-channel drawing. It reads the capture-time
// page's index each time it is shown; that page writes its width.
#include "app/pages/PageCore.h"
#include "app/document/SheetSettings.h"

class WaveDspPageCore : public PageCore {
public:
    static constexpr int kChoices = 11;
    static const char* const kCaptureText[kChoices];
    static const int kCaptureMs[kChoices];
    static constexpr double kWidthMin = 1.0;
    static constexpr double kWidthMax = 12000.0;

    void SetSettings(const SheetSettings& s);
    void GetSettings(SheetSettings& s) const;

    void OnInitDialog() override;
    void OnSetActive() override;
    bool OnKillActive() override;
    void OnCommand(const std::string& id) override;
    void OnDeltaPos(const std::string& spin, int delta) override;

    void ShowCaptureTime();
    void OnCheckMatchCaptureTime();
    void OnCheckAutoScale();
    void OnDefault();

    // Until the capture-time page tells otherwise, no width is too wide.
    double m_CaptureTime = kWidthMax;
    int* m_CaptureIndexLink = nullptr;
    int m_Match = 0;
    int m_AutoScale = 0;
    int m_Upper = 0;
    int m_Lower = 0;
    double m_Width = 0.0;
    int m_TwoChMethod = 0;
    int m_Amplitude = 0;

protected:
    void DoDataExchange(DataExchange& dx) override;
};

// A range limit after its spin: -100, 0 or 100.
int SteppedWaveLimit(int value, int delta);
