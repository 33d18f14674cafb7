/*
 * Loads the capture-time index from the settings record, shows it on eleven radios and, on a
 * click, writes the matching width through a pointer straight into the waveform page. The record's
 * WaveRangeLink must be set before SetSettings copies it, and its target has to outlive this page.
 * Radios are disabled while the page initialises, and nothing here enables them again.
 */
#include "app/pages/MeasTimePageCore.h"

namespace {
constexpr const char* kLockText = "再生、録音、モニター中は選択できません。";
// A radio is disabled when the speed count is at most this; -1: never.
constexpr int kSpeedNeeded[MeasTimePageCore::kChoices] = {9, 4, -1, -1, -1, 7, 13, 25, 50, 100, 200};
} // namespace

const char* const MeasTimePageCore::kRadioIds[kChoices] = {
    "IDC_CAPTURE_0", "IDC_CAPTURE_1", "IDC_CAPTURE_2", "IDC_CAPTURE_3", "IDC_CAPTURE_4",  "IDC_CAPTURE_5",
    "IDC_CAPTURE_6", "IDC_CAPTURE_7", "IDC_CAPTURE_8", "IDC_CAPTURE_9", "IDC_CAPTURE_10",
};
const int MeasTimePageCore::kWidthMs[kChoices] = {11, 23, 46, 93, 185, 372, 743, 1480, 2972, 5944, 11888};

bool MeasTimePageCore::SpeedAllows(int index, int speed)
{
    // An index outside the table is allowed rather than looked up. At speed 9, index 5 passes
    // because 9 > 7, while index 0 fails because 9 > 9 is false.
    return index < 0 || index >= kChoices || speed > kSpeedNeeded[index];
}

void MeasTimePageCore::SetSettings(const SheetSettings& s)
{
    m_CaptureIndex = s.BufferFlag;
    m_WidthLink = s.WaveRangeLink;
}

void MeasTimePageCore::GetSettings(SheetSettings& s) const
{
    s.BufferFlag = m_CaptureIndex;
}

void MeasTimePageCore::DoDataExchange(DataExchange& dx)
{
    const char* const* r = kRadioIds;
    dx.Radio({r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[10]}, m_CaptureIndex);
}

void MeasTimePageCore::OnInitDialog()
{
    UpdateData(false);
    if (m_BusyLock == 1)
        LockChoices();
    // Only disabled here, never enabled: a lock stays.
    for (int i = 0; i < kChoices; ++i)
        if (!SpeedAllows(i, m_FFTSpeed))
            Enable(kRadioIds[i], false);
}

void MeasTimePageCore::LockChoices()
{
    Enable("IDC_CAPTURE_GROUP", false);
    for (const char* id : kRadioIds)
        Enable(id, false);
    if (HasControls())
        Controls().SetText("IDC_LOCK_TEXT", kLockText);
}

void MeasTimePageCore::OnCommand(const std::string& id)
{
    for (const char* radio : kRadioIds) {
        if (id == radio) {
            // Read first, because the index picks the width below; index 3 writes 93.
            UpdateData(true);
            // Whether or not the waveform page has been shown, and whatever its match box says.
            if (m_WidthLink && m_CaptureIndex >= 0 && m_CaptureIndex < kChoices)
                *m_WidthLink = kWidthMs[m_CaptureIndex];
            return;
        }
    }
}
