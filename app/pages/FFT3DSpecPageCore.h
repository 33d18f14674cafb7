#pragma once
// The 3-D and chart page's logic: the 3-D display's horizontal axis, the lines each history
// display keeps, the band drawn in another colour and the overlap of successive lines.
#include "app/pages/PageCore.h"
#include "app/document/SheetSettings.h"

class FFT3DSpecPageCore : public PageCore {
public:
    void SetSettings(const SheetSettings& s);
    void GetSettings(SheetSettings& s) const;

    void OnCommand(const std::string& id) override;
    void OnDeltaPos(const std::string& spin, int delta) override;
    // The graph's own defaults of these settings.
    void OnDefault();

    int m_ColorPart = 0;
    int m_FreqLines = 0;      // 3DFreqTime2
    int m_ChartLines = 0;     // 3DMapTime
    int m_OctaveLines = 0;    // 3DOctTime
    int m_TimeLines = 0;      // 3DSpecTime
    int m_Direction = 0;      // 0 time, 1 frequency
    int m_ColorEnd = 0;
    int m_ColorStart = 0;
    int m_Overlap = 0;

protected:
    void DoDataExchange(DataExchange& dx) override;
};
