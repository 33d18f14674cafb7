/*
 * Edits the waveform display's width, limits and modes, and ties the width to the capture time
 * chosen on another page. SetSettings keeps a pointer to that page's index, which ShowCaptureTime
 * reads at initialisation and on each activation, so a choice made there in between shows up here.
 * It refreshes m_CaptureTime, the bound OnKillActive checks the width against before the page may
 * be left. With the match box checked, the width follows the capture time and its controls are
 * disabled.
 */
#include "app/pages/WaveDspPageCore.h"

#include <algorithm>

#include "platform/strings/StringTable.h"
#include "platform/ui/MessageBox.h"

namespace {
constexpr unsigned kWidthAboveCaptureTime = 41470;
constexpr double kWidthStep = 10.0;
constexpr double kWidthSpinMin = 10.0;
constexpr int kLimitStep = 100;
} // namespace

const char* const WaveDspPageCore::kCaptureText[kChoices] = {
    "11 msec",  "23 msec",  "46 msec",   "93 msec",   "185 msec",   "372 msec",
    "743 msec", "1480 msec", "2970 msec", "5940 msec", "11880 msec",
};
const int WaveDspPageCore::kCaptureMs[kChoices] = {11, 23, 46, 93, 185, 372, 743, 1480, 2970, 5940, 11880};

int SteppedWaveLimit(int value, int delta)
{
    long long v = static_cast<long long>(value) - static_cast<long long>(delta) * kLimitStep;
    // The division drops the remainder, so the result is -100, 0 or 100. From 37, delta -1 gives
    // 137 and then 100; delta 1 gives -63 and then 0.
    return static_cast<int>(std::clamp<long long>(v / kLimitStep, -1, 1) * kLimitStep);
}

void WaveDspPageCore::SetSettings(const SheetSettings& s)
{
    m_CaptureIndexLink = s.CaptureIndexLink;
    m_Match = s.WaveFitFlg;
    m_AutoScale = s.WaveAutoScaleFlg;
    m_Upper = s.Wave16Max2;
    m_Lower = s.Wave16Min2;
    m_Width = s.WaveRange;
    m_TwoChMethod = s.n2ChMethod;
    m_Amplitude = s.WaveLinear;
}

void WaveDspPageCore::GetSettings(SheetSettings& s) const
{
    s.WaveFitFlg = m_Match;
    s.WaveAutoScaleFlg = m_AutoScale;
    s.WaveRange = m_Width;
    s.Wave16Max2 = m_Upper;
    s.Wave16Min2 = m_Lower;
    s.n2ChMethod = m_TwoChMethod;
    s.WaveLinear = m_Amplitude;
}

void WaveDspPageCore::DoDataExchange(DataExchange& dx)
{
    dx.Check("IDC_MATCH", m_Match);
    dx.Check("IDC_AUTO_SCALE", m_AutoScale);
    dx.Text("IDC_UPPER", m_Upper);
    dx.MinMax(m_Upper, -100, 100);
    dx.Text("IDC_LOWER", m_Lower);
    dx.MinMax(m_Lower, -100, 100);
    dx.Text("IDC_WIDTH", m_Width);
    dx.MinMax(m_Width, kWidthMin, kWidthMax);
    dx.Radio({"IDC_2CH_SEPARATE", "IDC_2CH_OVERLAY", "IDC_2CH_SUM", "IDC_2CH_DIFF", "IDC_2CH_LISSAJOUS"}, m_TwoChMethod);
    dx.Radio({"IDC_AMP_LINEAR", "IDC_AMP_DB"}, m_Amplitude);
}

void WaveDspPageCore::ShowCaptureTime()
{
    // Without a link, or with an index outside the table, the text is blank and m_CaptureTime
    // keeps its earlier value.
    int index = m_CaptureIndexLink ? *m_CaptureIndexLink : -1;
    std::string text;
    if (index >= 0 && index < kChoices) {
        text = kCaptureText[index];
        m_CaptureTime = kCaptureMs[index];
    }
    if (HasControls())
        Controls().SetText("IDC_CAPTURE_TIME", text);
    if (m_Match == 1)
        m_Width = m_CaptureTime;
    // Even unmatched, a width of 500 drops to 372 when the capture time is 372; a smaller width
    // stays.
    if (m_CaptureTime < m_Width)
        m_Width = m_CaptureTime;
    UpdateData(false);
}

void WaveDspPageCore::OnInitDialog()
{
    UpdateData(false);
    ShowCaptureTime();
    UpdateData(false);
    // Both handlers start by reading the controls, so the members must already have been written
    // out.
    OnCheckMatchCaptureTime();
    OnCheckAutoScale();
}

void WaveDspPageCore::OnSetActive()
{
    ShowCaptureTime();
}

bool WaveDspPageCore::OnKillActive()
{
    if (!UpdateData(true))
        return false;
    // Catches a width typed or stepped past the capture time since the page was activated.
    if (m_Width > m_CaptureTime && m_Match == 0) {
        platform::ShowMessage(platform::LoadString(kWidthAboveCaptureTime), std::string(),
                              platform::MB_OK | platform::MB_ICONWARNING);
        Controls().Focus("IDC_WIDTH");
        return false;
    }
    return true;
}

void WaveDspPageCore::OnCheckMatchCaptureTime()
{
    UpdateData(true);
    if (m_Match == 1) {
        m_Width = m_CaptureTime;
        UpdateData(false);
    }
    for (const char* id : {"IDC_WIDTH_LABEL", "IDC_WIDTH", "IDC_SPIN_WIDTH", "IDC_WIDTH_UNIT"})
        Enable(id, m_Match == 0);
}

void WaveDspPageCore::OnCheckAutoScale()
{
    UpdateData(true);
    for (const char* id : {"IDC_RANGE_LABEL", "IDC_LOWER", "IDC_SPIN_LOWER", "IDC_RANGE_TILDE", "IDC_UPPER", "IDC_SPIN_UPPER"})
        Enable(id, m_AutoScale == 0);
}

void WaveDspPageCore::OnDefault()
{
    m_AutoScale = 1;
    m_Match = 1;
    m_TwoChMethod = 0;
    m_Amplitude = 0;
    m_Width = 90.0;
    m_Upper = 100;
    m_Lower = -100;
    // Must precede the handlers, whose read of the controls would otherwise bring the old values
    // back. As m_Match is 1, the width of 90 then gives way to the capture time.
    UpdateData(false);
    OnCheckMatchCaptureTime();
    OnCheckAutoScale();
}

void WaveDspPageCore::OnCommand(const std::string& id)
{
    if (id == "IDC_MATCH")
        OnCheckMatchCaptureTime();
    else if (id == "IDC_AUTO_SCALE")
        OnCheckAutoScale();
    else if (id == "IDC_DEFAULT")
        OnDefault();
}

void WaveDspPageCore::OnDeltaPos(const std::string& spin, int delta)
{
    if (spin == "IDC_SPIN_WIDTH") {
        // Stepping stops at kWidthSpinMin, while typed widths are checked against kWidthMin.
        StepDouble(m_Width, delta, kWidthStep, kWidthSpinMin, kWidthMax);
    } else if (spin == "IDC_SPIN_LOWER" || spin == "IDC_SPIN_UPPER") {
        int& limit = spin == "IDC_SPIN_LOWER" ? m_Lower : m_Upper;
        UpdateData(true);
        limit = SteppedWaveLimit(limit, delta);
        UpdateData(false);
    }
}
