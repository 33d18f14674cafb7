#pragma once
// The spectrum detail page's logic: peak hold, window function, zero padding, peak detection,
// running average and the two-channel drawing.
#include "app/pages/PageCore.h"
#include "app/document/SheetSettings.h"

class FFTDetailPageCore : public PageCore {
public:
    void SetSettings(const SheetSettings& s);
    void GetSettings(SheetSettings& s) const;

    void OnInitDialog() override;
    bool OnKillActive() override;
    void OnCommand(const std::string& id) override;
    void OnDeltaPos(const std::string& spin, int delta) override;

    // The hold enabling.
    void UpdateControls();
    void OnCheckPeakDetect();
    void OnCheckAverage();
    void OnDefault();

    int m_Zero = 0;           // 0 none, 1 twice, 2 four times
    int m_Window = 0;         // 0 Hanning .. 4 Rectangle
    int m_HoldTime = 0;
    int m_AllHold = 0;
    int m_PeakHold = 0;
    int m_PeakCount = 0;
    int m_PeakDetect = 0;
    int m_AverageCount = 0;
    int m_Average = 0;
    int m_TwoChMode = 0;      // 0 separate, 1 overlaid, 2 overlaid hold spectra

protected:
    void DoDataExchange(DataExchange& dx) override;

private:
    void EnablePeakCount();
    void EnableAverageCount();
};
