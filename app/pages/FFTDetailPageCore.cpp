/*
 * Keeps the spectrum detail settings in members and makes the controls' enabling follow them. Most
 * values travel through DoDataExchange, but the window and zero-padding lists are filled in
 * OnInitDialog and read in OnKillActive. A click on a check first reads the page back and then
 * enables the controls that depend on it. Overlaid hold spectra are allowed only while peak hold
 * is on, a rule UpdateControls enforces.
 */
#include "app/pages/FFTDetailPageCore.h"

namespace {
constexpr int kHoldTimeMin = 1, kHoldTimeMax = 100;
constexpr int kPeakCountMin = 1, kPeakCountMax = 10;
constexpr int kAverageCountMin = 1, kAverageCountMax = 10000;
// The position of IDC_2CH_HOLD_OVERLAY in the radio list of DoDataExchange; the two must change
// together.
constexpr int kOverlaidHold = 2;
} // namespace

void FFTDetailPageCore::SetSettings(const SheetSettings& s)
{
    m_Zero = s.Zero;
    m_Window = s.WinFunc;
    m_HoldTime = s.HoldTime;
    m_AllHold = s.HoldAllFlag;
    m_PeakHold = s.HoldFlag;
    m_PeakCount = s.nNoOfPeak;
    m_PeakDetect = s.bPeakFindFlg;
    m_AverageCount = s.nNoOfAve;
    m_Average = s.bAverage;
    m_TwoChMode = s.OverlayFlg;
}

void FFTDetailPageCore::GetSettings(SheetSettings& s) const
{
    s.Zero = m_Zero;
    s.WinFunc = m_Window;
    s.HoldTime = m_HoldTime;
    s.HoldAllFlag = m_AllHold;
    s.HoldFlag = m_PeakHold;
    s.nNoOfPeak = m_PeakCount;
    s.bPeakFindFlg = m_PeakDetect;
    s.nNoOfAve = m_AverageCount;
    s.bAverage = m_Average;
    s.OverlayFlg = m_TwoChMode;
}

void FFTDetailPageCore::DoDataExchange(DataExchange& dx)
{
    dx.Text("IDC_HOLD_TIME", m_HoldTime);
    dx.MinMax(m_HoldTime, kHoldTimeMin, kHoldTimeMax);
    dx.Check("IDC_ALL_HOLD", m_AllHold);
    dx.Check("IDC_PEAK_HOLD", m_PeakHold);
    dx.Text("IDC_PEAK_COUNT", m_PeakCount);
    dx.MinMax(m_PeakCount, kPeakCountMin, kPeakCountMax);
    dx.Check("IDC_PEAK_DETECT", m_PeakDetect);
    dx.Text("IDC_AVERAGE_COUNT", m_AverageCount);
    dx.MinMax(m_AverageCount, kAverageCountMin, kAverageCountMax);
    dx.Check("IDC_AVERAGE", m_Average);
    dx.Radio({"IDC_2CH_SEPARATE", "IDC_2CH_OVERLAY", "IDC_2CH_HOLD_OVERLAY"}, m_TwoChMode);
}

// Decides from the members alone, so callers bring them up to date first, by reading the page or
// by assigning them.
void FFTDetailPageCore::UpdateControls()
{
    const char* holdTime[] = {"IDC_HOLD_LABEL", "IDC_HOLD_TIME", "IDC_SPIN_HOLD_TIME", "IDC_HOLD_UNIT"};
    if (m_PeakHold == 1) {
        Enable("IDC_ALL_HOLD", true);
        Enable("IDC_2CH_HOLD_OVERLAY", true);
        // A hold time can be entered only when peaks are held but not all of them: m_AllHold of 1
        // disables its label, edit, spin and unit.
        for (const char* id : holdTime)
            Enable(id, m_AllHold == 0);
        return;
    }
    Enable("IDC_ALL_HOLD", false);
    Enable("IDC_2CH_HOLD_OVERLAY", false);
    for (const char* id : holdTime)
        Enable(id, false);
    // With peak hold off, mode 2 would stay selected on a disabled radio, so the page falls back
    // to 0, separate drawing, and shows it. Modes 0 and 1 are kept.
    if (m_TwoChMode == kOverlaidHold) {
        m_TwoChMode = 0;
        UpdateData(false);
    }
}

void FFTDetailPageCore::EnablePeakCount()
{
    // Label, edit and spin are switched together, so the count can be changed only while detection
    // is on.
    for (const char* id : {"IDC_PEAK_LABEL", "IDC_PEAK_COUNT", "IDC_SPIN_PEAK_COUNT"})
        Enable(id, m_PeakDetect == 1);
}

void FFTDetailPageCore::EnableAverageCount()
{
    for (const char* id : {"IDC_AVERAGE_LABEL", "IDC_AVERAGE_COUNT", "IDC_SPIN_AVERAGE_COUNT"})
        Enable(id, m_Average == 1);
}

void FFTDetailPageCore::OnInitDialog()
{
    UpdateData(false);
    UpdateControls();
    // The items go in before the selection, which needs an entry to refer to. Their order defines
    // the stored number: m_Window of 2 selects Blackman, and m_Zero of 2 selects "4".
    Controls().SetItems("IDC_WINDOW", {"Hanning", "Hamming", "Blackman", "Triangle", "Rectangle"});
    Controls().SetSelection("IDC_WINDOW", m_Window);
    Controls().SetItems("IDC_ZERO", {"1", "2", "4"});
    Controls().SetSelection("IDC_ZERO", m_Zero);
    EnablePeakCount();
    EnableAverageCount();
}

void FFTDetailPageCore::OnCheckPeakDetect()
{
    UpdateData(true);
    EnablePeakCount();
}

void FFTDetailPageCore::OnCheckAverage()
{
    UpdateData(true);
    EnableAverageCount();
}

bool FFTDetailPageCore::OnKillActive()
{
    // The lists count once the tab is left or OK is pressed on it.
    int zero = Controls().GetSelection("IDC_ZERO");
    // Both lists are read directly because DoDataExchange does not cover them.
    int window = Controls().GetSelection("IDC_WINDOW");
    // A negative position means nothing is selected, and the member then keeps its earlier value.
    if (zero >= 0)
        m_Zero = zero;
    if (window >= 0)
        m_Window = window;
    // The result decides whether the page may be left. The list choices above are already in their
    // members even if an edit is refused here.
    return UpdateData(true);
}

void FFTDetailPageCore::OnDefault()
{
    m_PeakHold = 1;
    m_AllHold = 0;
    m_TwoChMode = 0;
    m_HoldTime = 10;
    // Peak hold is 1 at this point, so the branch that reloads the controls is not taken while the
    // later members still hold their old values.
    UpdateControls();
    m_Window = 0;
    m_Zero = 0;
    Controls().SetSelection("IDC_WINDOW", 0);
    Controls().SetSelection("IDC_ZERO", 0);
    m_PeakCount = 4;
    m_PeakDetect = 0;
    m_AverageCount = 4;
    m_Average = 0;
    // The peak-count and averaging controls keep the enabling they had until their checks are
    // clicked again.
    UpdateData(false);
}

void FFTDetailPageCore::OnCommand(const std::string& id)
{
    if (id == "IDC_PEAK_HOLD" || id == "IDC_ALL_HOLD") {
        // The click has changed only the control; reading it back first lets UpdateControls see
        // the new state.
        UpdateData(true);
        UpdateControls();
    } else if (id == "IDC_PEAK_DETECT") {
        OnCheckPeakDetect();
    } else if (id == "IDC_AVERAGE") {
        OnCheckAverage();
    } else if (id == "IDC_DEFAULT") {
        OnDefault();
    }
}

void FFTDetailPageCore::OnDeltaPos(const std::string& spin, int delta)
{
    if (spin == "IDC_SPIN_HOLD_TIME")
        StepInt(m_HoldTime, delta, 1, kHoldTimeMin, kHoldTimeMax);
    else if (spin == "IDC_SPIN_PEAK_COUNT")
        StepInt(m_PeakCount, delta, 1, kPeakCountMin, kPeakCountMax);
    else if (spin == "IDC_SPIN_AVERAGE_COUNT")
        StepInt(m_AverageCount, delta, 1, kAverageCountMin, kAverageCountMax);
}
