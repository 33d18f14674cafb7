#pragma once
// The capture-time page's logic: the capture-time index (the engine's BufferFlag), only the
// indices the machine's FFT speed sustains, locked while sound runs; a new choice is written at
// once into the waveform page's width.
#include "app/pages/PageCore.h"
#include "sound/EngineHost.h"
#include "app/document/SheetSettings.h"

class MeasTimePageCore : public PageCore {
public:
    static constexpr int kChoices = 11;
    // The radios in tab order, index 0 first.
    static const char* const kRadioIds[kChoices];
    // Milliseconds written into the waveform page per index.
    static const int kWidthMs[kChoices];

    void SetSettings(const SheetSettings& s);
    void GetSettings(SheetSettings& s) const;

    void OnInitDialog() override;
    void OnCommand(const std::string& id) override;

    void LockChoices();
    // Whether the FFT speed count leaves the index's radio enabled.
    static bool SpeedAllows(int index, int speed);

    int m_BusyLock = 0;
    double* m_WidthLink = nullptr;
    int m_CaptureIndex = -1;
    // CMainFrame::m_nFFTSpeed; the sheet sets it before the page is first shown.
    int m_FFTSpeed = EngineHost::kUnmeasuredFFTSpeed;

protected:
    void DoDataExchange(DataExchange& dx) override;
};
