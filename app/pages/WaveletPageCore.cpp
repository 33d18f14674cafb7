/*
 * Carries the wavelet display settings between SheetSettings and the dialog's controls, with the
 * members as the copy in between. SetSettings fills the members, UpdateData passes them through
 * DoDataExchange (false shows them, true reads them back), and GetSettings writes them out with
 * each pair of ends sorted. The wavelet choice is outside that exchange, so the handlers read and
 * set its list by hand. SetSettings therefore comes before OnInitDialog, and OnKillActive before
 * GetSettings, or the latest edits are not carried over.
 */
#include "app/pages/WaveletPageCore.h"

#include <algorithm>

namespace {
// These limits serve both the typed values in DoDataExchange and the spins in OnDeltaPos, so the
// two ways of editing accept the same range.
constexpr int kLevelMin = 1, kLevelMax = 15;
constexpr double kSignalLimit = 100.0;
constexpr double kWaveletLimit = 1000.0;
} // namespace

// The position here is the number kept in m_Wavelet and in the settings, so 11 means Haar;
// reordering would give a stored number another name.
const char* const WaveletPageCore::kWaveletNames[kWavelets] = {
    "Battle Lemarie", "Burt Adelson",  "Coiflet2",     "Coiflet4",        "Coiflet6",  "Daubechies4",
    "Daubechies6",    "Daubechies8",   "Daubechies10", "Daubechies12",    "Daubechies20", "Haar",
    "Pseudocieflet44", "Spline22",     "Spline24",     "Spline33",        "Spline37",
};

void WaveletPageCore::SetSettings(const SheetSettings& s)
{
    m_Wavelet = s.Wavelet;
    m_CommonScale = s.CommonScaleFlg;
    m_GraphStyle = s.GraphMethod;
    m_FirstLevel = s.StartLevel;
    m_LastLevel = s.EndLevel;
    m_AutoScale = s.bAutoWaveletScaleFlg;
    m_SignalMin = s.dTotalMin;
    m_SignalMax = s.dTotalMax;
    m_WaveletMax = s.dWaveletMax;
    m_WaveletMin = s.dWaveletMin;
}

void WaveletPageCore::GetSettings(SheetSettings& s) const
{
    s.Wavelet = m_Wavelet;
    s.CommonScaleFlg = m_CommonScale;
    // Levels entered as 9 to 4 are stored as 4 and 9, while the members keep the order in which
    // they were entered.
    s.StartLevel = std::min(m_FirstLevel, m_LastLevel);
    s.EndLevel = std::max(m_FirstLevel, m_LastLevel);
    s.GraphMethod = m_GraphStyle;
    s.dTotalMax = std::max(m_SignalMax, m_SignalMin);
    s.dTotalMin = std::min(m_SignalMax, m_SignalMin);
    s.dWaveletMax = std::max(m_WaveletMax, m_WaveletMin);
    s.dWaveletMin = std::min(m_WaveletMax, m_WaveletMin);
    s.bAutoWaveletScaleFlg = m_AutoScale;
}

void WaveletPageCore::DoDataExchange(DataExchange& dx)
{
    dx.Check("IDC_COMMON_SCALE", m_CommonScale);
    dx.Radio({"IDC_GRAPH_LINE", "IDC_GRAPH_BAR"}, m_GraphStyle);
    dx.Text("IDC_LEVEL_FROM", m_FirstLevel);
    // Each MinMax follows the Text of the same member, so that on reading it checks the number
    // just taken from the control.
    dx.MinMax(m_FirstLevel, kLevelMin, kLevelMax);
    dx.Text("IDC_LEVEL_TO", m_LastLevel);
    dx.MinMax(m_LastLevel, kLevelMin, kLevelMax);
    dx.Check("IDC_AUTO_SCALE", m_AutoScale);
    dx.Text("IDC_ORIG_MIN", m_SignalMin);
    dx.MinMax(m_SignalMin, -kSignalLimit, kSignalLimit);
    dx.Text("IDC_ORIG_MAX", m_SignalMax);
    dx.MinMax(m_SignalMax, -kSignalLimit, kSignalLimit);
    dx.Text("IDC_WAVELET_MAX", m_WaveletMax);
    dx.MinMax(m_WaveletMax, -kWaveletLimit, kWaveletLimit);
    dx.Text("IDC_WAVELET_MIN", m_WaveletMin);
    dx.MinMax(m_WaveletMin, -kWaveletLimit, kWaveletLimit);
}

void WaveletPageCore::EnableFixedRange(int autoScale)
{
    // Exactly 0 opens the fixed ranges and exactly 1 opens the common scale; with another value
    // both would be disabled.
    for (const char* id : {"IDC_FIXED_GROUP", "IDC_ORIG_LABEL", "IDC_WAVELET_LABEL", "IDC_ORIG_TILDE", "IDC_WAVELET_TILDE",
                           "IDC_ORIG_MIN", "IDC_ORIG_MAX", "IDC_WAVELET_MIN", "IDC_WAVELET_MAX", "IDC_SPIN_ORIG_MIN",
                           "IDC_SPIN_ORIG_MAX", "IDC_SPIN_WAVELET_MIN", "IDC_SPIN_WAVELET_MAX"})
        Enable(id, autoScale == 0);
    Enable("IDC_COMMON_SCALE", autoScale == 1);
}

void WaveletPageCore::OnInitDialog()
{
    UpdateData(false);
    // The list is filled before the selection is set, because a position has to exist before it
    // can be chosen.
    Controls().SetItems("IDC_WAVELET", std::vector<std::string>(kWaveletNames, kWaveletNames + kWavelets));
    Controls().SetSelection("IDC_WAVELET", m_Wavelet);
    EnableFixedRange(m_AutoScale);
}

bool WaveletPageCore::OnKillActive()
{
    // The list is read even when the exchange fails, and the failure is still returned.
    bool ok = UpdateData(true);
    int selection = Controls().GetSelection("IDC_WAVELET");
    // A negative position means nothing is selected; the previous wavelet then stays.
    if (selection >= 0)
        m_Wavelet = selection;
    return ok;
}

void WaveletPageCore::OnSelChange(const std::string& id)
{
    if (id != "IDC_WAVELET")
        return;
    int selection = Controls().GetSelection("IDC_WAVELET");
    if (selection >= 0)
        m_Wavelet = selection;
}

void WaveletPageCore::OnDefault()
{
    m_FirstLevel = 1;
    m_LastLevel = 15;
    m_Wavelet = 0;
    // UpdateData does not cover the list, so its selection is reset here along with the member.
    Controls().SetSelection("IDC_WAVELET", 0);
    m_CommonScale = 0;
    m_GraphStyle = 1;
    m_SignalMin = -100.0;
    m_SignalMax = 100.0;
    m_WaveletMin = -100.0;
    m_WaveletMax = 100.0;
    m_AutoScale = 1;
    // The fixed ranges keep their enabling until the auto-scale check is clicked again.
    UpdateData(false);
}

void WaveletPageCore::OnCommand(const std::string& id)
{
    if (id == "IDC_AUTO_SCALE") {
        // The clicked check must reach m_AutoScale first; otherwise the enabling would follow the
        // state before the click.
        UpdateData(true);
        EnableFixedRange(m_AutoScale);
    } else if (id == "IDC_DEFAULT") {
        OnDefault();
    }
}

void WaveletPageCore::OnDeltaPos(const std::string& spin, int delta)
{
    // Each end steps by itself and may pass the other, since GetSettings sorts them.
    if (spin == "IDC_SPIN_LEVEL_FROM")
        StepInt(m_FirstLevel, delta, 1, kLevelMin, kLevelMax);
    else if (spin == "IDC_SPIN_LEVEL_TO")
        StepInt(m_LastLevel, delta, 1, kLevelMin, kLevelMax);
    else if (spin == "IDC_SPIN_ORIG_MIN")
        StepDouble(m_SignalMin, delta, 1.0, -kSignalLimit, kSignalLimit);
    else if (spin == "IDC_SPIN_ORIG_MAX")
        StepDouble(m_SignalMax, delta, 1.0, -kSignalLimit, kSignalLimit);
    else if (spin == "IDC_SPIN_WAVELET_MIN")
        StepDouble(m_WaveletMin, delta, 1.0, -kWaveletLimit, kWaveletLimit);
    else if (spin == "IDC_SPIN_WAVELET_MAX")
        StepDouble(m_WaveletMax, delta, 1.0, -kWaveletLimit, kWaveletLimit);
}
