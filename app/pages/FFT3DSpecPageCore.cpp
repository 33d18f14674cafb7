/*
 * Carries the 3-D display settings from SheetSettings into members, through the page's controls
 * and back again. DoDataExchange serves both directions and checks the numeric edits when saving.
 * Defaults and spin steps change the members and controls only, so the settings see them when
 * GetSettings is called.
 */
#include "app/pages/FFT3DSpecPageCore.h"

namespace {
// Each pair bounds both the typed value and the spin steps, so an arrow is held to the same limits
// as the edit.
constexpr int kLinesMin = 50, kLinesMax = 1000;
constexpr int kColorMin = 1, kColorMax = 22050;
constexpr int kOverlapMin = 0, kOverlapMax = 100;
} // namespace

void FFT3DSpecPageCore::SetSettings(const SheetSettings& s)
{
    m_ColorPart = s.n3DColorFlag2;
    m_FreqLines = s.n3DFreqTime2;
    m_ChartLines = s.n3DMapTime;
    m_OctaveLines = s.n3DOctTime;
    m_TimeLines = s.n3DSpecTime;
    m_Direction = s.n3DDirection;
    m_ColorEnd = s.nColorEnd;
    m_ColorStart = s.nColorStart;
    m_Overlap = s.nOverlap;
}

// Copies the members as they are, with no check of its own; the ranges are tested in
// DoDataExchange.
void FFT3DSpecPageCore::GetSettings(SheetSettings& s) const
{
    s.n3DColorFlag2 = m_ColorPart;
    s.n3DFreqTime2 = m_FreqLines;
    s.n3DMapTime = m_ChartLines;
    s.n3DOctTime = m_OctaveLines;
    s.n3DSpecTime = m_TimeLines;
    s.n3DDirection = m_Direction;
    s.nColorEnd = m_ColorEnd;
    s.nColorStart = m_ColorStart;
    s.nOverlap = m_Overlap;
}

void FFT3DSpecPageCore::DoDataExchange(DataExchange& dx)
{
    dx.Check("IDC_COLOR_PART", m_ColorPart);
    dx.Text("IDC_FREQ_LINES", m_FreqLines);
    // Each range check must directly follow the Text call of its own edit, because a failure puts
    // the focus on the edit exchanged last.
    dx.MinMax(m_FreqLines, kLinesMin, kLinesMax);
    dx.Text("IDC_CHART_LINES", m_ChartLines);
    dx.MinMax(m_ChartLines, kLinesMin, kLinesMax);
    dx.Text("IDC_OCT_LINES", m_OctaveLines);
    dx.MinMax(m_OctaveLines, kLinesMin, kLinesMax);
    dx.Text("IDC_SPEC_LINES", m_TimeLines);
    dx.MinMax(m_TimeLines, kLinesMin, kLinesMax);
    // The position in this list is the stored value: IDC_X_TIME gives 0 and IDC_X_FREQ gives 1.
    // Reordering the names would change the meaning of saved settings.
    dx.Radio({"IDC_X_TIME", "IDC_X_FREQ"}, m_Direction);
    dx.Text("IDC_COLOR_END", m_ColorEnd);
    dx.MinMax(m_ColorEnd, kColorMin, kColorMax);
    dx.Text("IDC_COLOR_START", m_ColorStart);
    dx.MinMax(m_ColorStart, kColorMin, kColorMax);
    dx.Text("IDC_OVERLAP", m_Overlap);
    dx.MinMax(m_Overlap, kOverlapMin, kOverlapMax);
}

void FFT3DSpecPageCore::OnDefault()
{
    m_ColorPart = 0;
    m_FreqLines = 100;
    m_ChartLines = 100;
    m_OctaveLines = 100;
    m_TimeLines = 100;
    m_Direction = 1;
    // The default colour band runs from kColorMin to kColorMax, the widest the edits accept.
    m_ColorStart = 1;
    m_ColorEnd = 22050;
    m_Overlap = 50;
    // Writes the new members to the controls; otherwise the next read back would replace the
    // defaults with the old texts.
    UpdateData(false);
}

void FFT3DSpecPageCore::OnCommand(const std::string& id)
{
    if (id == "IDC_DEFAULT")
        OnDefault();
}

void FFT3DSpecPageCore::OnDeltaPos(const std::string& spin, int delta)
{
    struct Spin {
        const char* id;
        // A pointer to member lets one static table serve every page object; it is applied to this
        // object in the loop below.
        int FFT3DSpecPageCore::*value;
        int min, max;
    };
    static const Spin spins[] = {
        {"IDC_SPIN_SPEC_LINES", &FFT3DSpecPageCore::m_TimeLines, kLinesMin, kLinesMax},
        {"IDC_SPIN_OCT_LINES", &FFT3DSpecPageCore::m_OctaveLines, kLinesMin, kLinesMax},
        {"IDC_SPIN_FREQ_LINES", &FFT3DSpecPageCore::m_FreqLines, kLinesMin, kLinesMax},
        {"IDC_SPIN_CHART_LINES", &FFT3DSpecPageCore::m_ChartLines, kLinesMin, kLinesMax},
        {"IDC_SPIN_COLOR_START", &FFT3DSpecPageCore::m_ColorStart, kColorMin, kColorMax},
        {"IDC_SPIN_COLOR_END", &FFT3DSpecPageCore::m_ColorEnd, kColorMin, kColorMax},
        {"IDC_SPIN_OVERLAP", &FFT3DSpecPageCore::m_Overlap, kOverlapMin, kOverlapMax},
    };
    // The ids in the table are distinct, so at most one value is stepped, and an unknown spin
    // changes nothing.
    for (const Spin& s : spins)
        if (spin == s.id)
            StepInt(this->*(s.value), delta, 1, s.min, s.max);
}
