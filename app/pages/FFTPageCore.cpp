/*
 * Holds the spectrum page's level ranges, channel frequency ranges, spectrum type and axes, and
 * keeps combinations that exclude each other apart. Handlers usually read the controls into the
 * members, adjust these, and write them back so the page shows the result. OnKillActive checks the
 * page as it is left, and GetSettings then puts the ranges in order while storing them. Enabling
 * depends on automatic scaling and the level axis.
 */
#include "app/pages/FFTPageCore.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "platform/ui/MessageBox.h"

namespace {

constexpr int kFreqStep = 10;
// These limits apply to the spin arrows only; DoDataExchange checks no range for the level edits,
// so a typed level may lie beyond them.
constexpr double kDbSpinMin = -200.0;
constexpr double kDbSpinMax = 30.0;
constexpr double kLinearSpinMin = 0.0;
constexpr double kLinearSpinMax = 10000.0;

// A range of equal ends is widened by one on each side when stored; at the ends of the scale
// that would leave it, so such a range is refused on the page.
constexpr const char* kEqualFrequencies = "周波数範囲の下限と上限が同じです。異なる値を入力してください。";

// Reversed ends swapped, then equal ends moved one apart.
template <class T>
void OrderAndSeparate(T& low, T& high, bool swapFirst)
{
    // Reversed ends such as 500 and 100 become 100 and 500.
    if (swapFirst && high < low)
        std::swap(low, high);
    // Equal ends such as 440 and 440 become 439 and 441, so the range has a width of two.
    if (high == low) {
        high = high + 1;
        low = low - 1;
    }
    if (!swapFirst && high < low)
        std::swap(low, high);
}

} // namespace

int SteppedFrequency(int value, int delta)
{
    // The delta is subtracted, so the up arrow's -1 raises the value. The wider type keeps the
    // product and the difference from overflowing int.
    long long v = static_cast<long long>(value) - static_cast<long long>(delta) * kFreqStep;
    // Integer division drops the remainder, which puts the result on a multiple of ten: 1234 with
    // delta -1 gives 1244, then 1240; with delta +1 it gives 1224, then 1220.
    v = v / kFreqStep * kFreqStep;
    return static_cast<int>(std::clamp<long long>(v, FFTPageCore::kFreqMin, FFTPageCore::kFreqMax));
}

void FFTPageCore::SetSettings(const SheetSettings& s)
{
    m_AutoScale = s.AutoFlag;
    m_DbMin = s.FFT16Min;
    m_DbMax = s.FFT16Max;
    m_LinearMax = s.FFT8Max2;
    m_LinearMin = s.FFT8Min2;
    m_Ch1Low = s.FreqLeftMin;
    m_Ch1High = s.FreqLeftMax;
    m_Ch2Low = s.FreqRightMin;
    m_Ch2High = s.FreqRightMax;
    m_SpectrumType = s.Spector;
    m_FreqAxis = s.FFTMemFlag;
    m_LevelAxis = s.YDSP2;
    m_DbConst = s.DBConst4;
}

// Not const, because the ranges are put in order in the members themselves; page and settings hold
// the same values afterwards.
void FFTPageCore::GetSettings(SheetSettings& s)
{
    s.AutoFlag = m_AutoScale;
    // The level ranges: equal ends separated first, then reversed ones swapped.
    OrderAndSeparate(m_DbMin, m_DbMax, false);
    OrderAndSeparate(m_LinearMin, m_LinearMax, false);
    s.FFT16Min = m_DbMin;
    s.FFT16Max = m_DbMax;
    s.FFT8Min2 = m_LinearMin;
    s.FFT8Max2 = m_LinearMax;
    s.FFTMemFlag = m_FreqAxis;
    s.YDSP2 = m_LevelAxis;
    // The frequency ranges: swapped first, then separated, and kept on the scale.
    for (auto [low, high] : {std::pair<int*, int*>{&m_Ch1Low, &m_Ch1High}, {&m_Ch2Low, &m_Ch2High}}) {
        // The pairs hold pointers, so the ordering and the clamping act on the members and not on
        // copies.
        OrderAndSeparate(*low, *high, true);
        *low = std::clamp(*low, kFreqMin, kFreqMax);
        *high = std::clamp(*high, kFreqMin, kFreqMax);
    }
    s.FreqLeftMin = m_Ch1Low;
    s.FreqLeftMax = m_Ch1High;
    s.FreqRightMin = m_Ch2Low;
    s.FreqRightMax = m_Ch2High;
    s.Spector = m_SpectrumType;
    s.DBConst4 = m_DbConst;
}

void FFTPageCore::DoDataExchange(DataExchange& dx)
{
    dx.Check("IDC_AUTO_SCALE", m_AutoScale);
    dx.Text("IDC_DB_MIN", m_DbMin);
    dx.Text("IDC_DB_MAX", m_DbMax);
    dx.Text("IDC_LINEAR_MAX", m_LinearMax);
    dx.Text("IDC_LINEAR_MIN", m_LinearMin);
    dx.Text("IDC_CH1_LOW", m_Ch1Low);
    dx.MinMax(m_Ch1Low, kFreqMin, kFreqMax);
    dx.Text("IDC_CH1_HIGH", m_Ch1High);
    dx.MinMax(m_Ch1High, kFreqMin, kFreqMax);
    dx.Text("IDC_CH2_LOW", m_Ch2Low);
    dx.MinMax(m_Ch2Low, kFreqMin, kFreqMax);
    dx.Text("IDC_CH2_HIGH", m_Ch2High);
    dx.MinMax(m_Ch2High, kFreqMin, kFreqMax);
    // In these three groups the position in the list is the stored number, and the handlers below
    // compare against it: type 0 is the plain spectrum, frequency axis 0 is linear and 1
    // logarithmic, level axis 1 is dB.
    dx.Radio({"IDC_SPECTRUM", "IDC_OCTAVE_1_1", "IDC_OCTAVE_1_3", "IDC_OCTAVE_1_12"}, m_SpectrumType);
    dx.Radio({"IDC_AXIS_LINEAR", "IDC_AXIS_LOG", "IDC_AXIS_DOREMI", "IDC_AXIS_CDE", "IDC_AXIS_MIDI"}, m_FreqAxis);
    dx.Radio({"IDC_LEVEL_LINEAR", "IDC_LEVEL_DB"}, m_LevelAxis);
    dx.Text("IDC_DB_CONST", m_DbConst);
    dx.MinMax(m_DbConst, kDbConstMin, kDbConstMax);
}

void FFTPageCore::EnableDbGroup(bool enable)
{
    for (const char* id : {"IDC_DB_LABEL", "IDC_DB_MIN", "IDC_SPIN_DB_MIN", "IDC_DB_UNIT1", "IDC_DB_TILDE", "IDC_DB_MAX",
                           "IDC_SPIN_DB_MAX", "IDC_DB_UNIT2"})
        Enable(id, enable);
}

void FFTPageCore::EnableLinearGroup(bool enable)
{
    for (const char* id : {"IDC_LINEAR_LABEL", "IDC_LINEAR_MIN", "IDC_SPIN_LINEAR_MIN", "IDC_LINEAR_TILDE",
                           "IDC_LINEAR_MAX", "IDC_SPIN_LINEAR_MAX"})
        Enable(id, enable);
}

void FFTPageCore::UpdateControls()
{
    // Automatic scaling leaves no level range to enter. Otherwise only the group of the chosen
    // level axis is enabled, and with no axis chosen, -1, both groups keep their state.
    if (m_AutoScale == 1) {
        EnableDbGroup(false);
        EnableLinearGroup(false);
    } else if (m_LevelAxis == 0) {
        EnableLinearGroup(true);
        EnableDbGroup(false);
    } else if (m_LevelAxis == 1) {
        EnableLinearGroup(false);
        EnableDbGroup(true);
    }
}

void FFTPageCore::RefreshControls()
{
    UpdateData(true);
    UpdateControls();
}

void FFTPageCore::OnInitDialog()
{
    // The controls must be loaded before RefreshControls reads them back, or their initial
    // contents would replace the settings.
    UpdateData(false);
    RefreshControls();
}

void FFTPageCore::OnSetActive()
{
    UpdateData(true);
    UpdateControls();
}

bool FFTPageCore::OnKillActive()
{
    // The comparison below uses the members, so they must first take the typed values; a refused
    // edit ends the check here with its own message.
    if (!UpdateData(true))
        return false;
    for (auto [low, high, edit] : {std::tuple<int, int, const char*>{m_Ch1Low, m_Ch1High, "IDC_CH1_LOW"},
                                   {m_Ch2Low, m_Ch2High, "IDC_CH2_LOW"}}) {
        // Equal ends are refused only where widening would cross the scale. Both ends at kFreqMin
        // fail because low - 1 lies below it, while 440 and 440 pass and are widened in
        // GetSettings.
        if (low == high && (low - 1 < kFreqMin || high + 1 > kFreqMax)) {
            platform::ShowMessage(kEqualFrequencies, std::string(), platform::MB_OK | platform::MB_ICONWARNING);
            // The focus goes to the lower edit of the channel at fault; channel 1 is tested first,
            // so only one message appears.
            Controls().Focus(edit);
            return false;
        }
    }
    return true;
}

void FFTPageCore::OnCommand(const std::string& id)
{
    if (id == "IDC_AUTO_SCALE" || id == "IDC_LEVEL_LINEAR" || id == "IDC_LEVEL_DB") {
        UpdateData(true);
        UpdateControls();
        UpdateData(false);
    } else if (id == "IDC_SPECTRUM" || id == "IDC_OCTAVE_1_1" || id == "IDC_OCTAVE_1_3" || id == "IDC_OCTAVE_1_12") {
        UpdateData(true);
        // An octave display is not combined with the linear frequency axis: choosing one moves a
        // linear axis to the logarithmic one, and any other axis stays.
        if (m_SpectrumType != 0 && m_FreqAxis == 0)
            m_FreqAxis = 1;
        // Shows the axis that may have been changed; without it the old radio would stay checked
        // and be read back next time.
        UpdateData(false);
    } else if (id.rfind("IDC_AXIS_", 0) == 0) {
        // The test above is a prefix match, so every axis radio arrives here.
        UpdateData(true);
        // The same rule from the other side: here the axis was clicked, so it wins and the octave
        // type gives way to the plain spectrum.
        if (m_FreqAxis == 0 && m_SpectrumType != 0)
            m_SpectrumType = 0;
        UpdateData(false);
    } else if (id == "IDC_DEFAULT") {
        OnDefault();
    }
}

void FFTPageCore::OnDefault()
{
    // With automatic scaling off and the level axis on dB, UpdateControls below enables the dB
    // range and disables the linear one. The dB reference, m_DbConst, is not reset here.
    m_AutoScale = 0;
    m_FreqAxis = 0;
    m_LevelAxis = 1;
    m_DbMin = -100.0;
    m_DbMax = 0.0;
    m_LinearMin = 0.0;
    m_LinearMax = 600.0;
    m_Ch1Low = 0;
    m_Ch1High = 20000;
    m_Ch2Low = 0;
    m_Ch2High = 20000;
    m_SpectrumType = 0;
    UpdateControls();
    UpdateData(false);
}

void FFTPageCore::OnDeltaPos(const std::string& spin, int delta)
{
    // The frequency spins share one path through SteppedFrequency, and a null pointer means the
    // spin belongs to another value.
    int* frequency = spin == "IDC_SPIN_CH1_LOW"    ? &m_Ch1Low
                     : spin == "IDC_SPIN_CH1_HIGH" ? &m_Ch1High
                     : spin == "IDC_SPIN_CH2_LOW"  ? &m_Ch2Low
                     : spin == "IDC_SPIN_CH2_HIGH" ? &m_Ch2High
                                                   : nullptr;
    if (frequency) {
        // Reading first makes the step start from what the user has typed, not from the value last
        // stored in the member.
        UpdateData(true);
        *frequency = SteppedFrequency(*frequency, delta);
        UpdateData(false);
    } else if (spin == "IDC_SPIN_DB_MIN") {
        StepDouble(m_DbMin, delta, 1.0, kDbSpinMin, kDbSpinMax);
    } else if (spin == "IDC_SPIN_DB_MAX") {
        StepDouble(m_DbMax, delta, 1.0, kDbSpinMin, kDbSpinMax);
    } else if (spin == "IDC_SPIN_LINEAR_MIN") {
        StepDouble(m_LinearMin, delta, 1.0, kLinearSpinMin, kLinearSpinMax);
    } else if (spin == "IDC_SPIN_LINEAR_MAX") {
        StepDouble(m_LinearMax, delta, 1.0, kLinearSpinMin, kLinearSpinMax);
    } else if (spin == "IDC_SPIN_DB_CONST") {
        // Only a step that goes below 0 lands on the smallest reference: one that reaches 0
        // exactly shows 0, which the edit's range then refuses.
        UpdateData(true);
        // Subtracting makes the up arrow raise the value, as elsewhere. From 0.5 a step down gives
        // -0.5, which becomes kDbConstMin; from 1 it gives exactly 0 and is left so.
        m_DbConst -= delta;
        if (m_DbConst < 0.0)
            m_DbConst = kDbConstMin;
        else if (m_DbConst > kDbConstMax)
            m_DbConst = kDbConstMax;
        UpdateData(false);
    }
}
