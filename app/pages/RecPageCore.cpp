/*
 * Edits the recording format, the target file and the silence auto-stop, and works out the data
 * rate, free space and possible recording time. A change of preset, format radio or file takes one
 * path: controls are read into members, ShowRecordingInfo rebuilds the four texts, and a second
 * exchange writes them out. Presets 0 to 2 override the format only in those texts; the radio
 * indices, and so the format GetSettings stores, stay as they were. The loaded format is kept
 * beside the indices so that a value without a radio survives a load and store.
 */
#include "app/pages/RecPageCore.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/files/FreeSpace.h"
#include "platform/strings/StringTable.h"
#include "shared/OSVersion.h"
#include "sound/FileDialog.h"

namespace {

constexpr unsigned kPresetTexts[] = {41446, 41447, 41448, 41449};
constexpr unsigned kRateFormat = 41451;
constexpr unsigned kFreeFormat = 41452;
constexpr unsigned kFileFormat = 41454;
constexpr const char* kTimeFormat = "録音可能時間 %" PRId64 "h%" PRId64 "m%" PRId64 "s";
constexpr int64_t kReserveBytes = 65536;   // one device buffer stays free
constexpr int kUserDefined = 3;
constexpr int kLevelMin = -90, kLevelMax = 0;
constexpr int kSecondsMin = 1, kSecondsMax = 100;
constexpr int kRates[] = {11025, 22050, 44100, 48000, 96000, 192000};

const char* const kRateRadios[] = {"IDC_RATE_11K", "IDC_RATE_22K", "IDC_RATE_44K",
                                   "IDC_RATE_48K", "IDC_RATE_96K", "IDC_RATE_192K"};
const char* const kBitRadios[] = {"IDC_BIT_8", "IDC_BIT_16", "IDC_BIT_24"};
const char* const kChannelRadios[] = {"IDC_MONO", "IDC_STEREO"};

std::string Format(const std::string& format, double value)
{
    // Text beyond 511 characters is cut off. The format may hold only one conversion, a
    // floating-point one, since value is the sole argument.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    return buffer;
}

bool IsFormatRadio(const std::string& id)
{
    for (const char* r : kRateRadios)
        if (id == r)
            return true;
    for (const char* r : kBitRadios)
        if (id == r)
            return true;
    for (const char* r : kChannelRadios)
        if (id == r)
            return true;
    return false;
}

// A file that cannot be opened counts as 0 bytes, so a recording file that does not exist yet adds
// no room.
int64_t FileLength(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(n);
}

} // namespace

// A stored value that none of the radios stands for gives -1: the group shows no choice.
int RateIndexOf(int sampling)
{
    for (int i = 0; i < 6; ++i)
        if (kRates[i] == sampling)
            return i;
    return -1;
}
int BitIndexOf(int bit) { return bit == 8 ? 0 : bit == 16 ? 1 : bit == 24 ? 2 : -1; }
int ChannelIndexOf(int channel) { return channel == 1 ? 0 : channel == 2 ? 1 : -1; }
// Index 5 and every index outside the table give 192000, which is why ShowRecordingInfo tests for
// a negative index first.
int RateOfIndex(int index) { return index >= 0 && index < 5 ? kRates[index] : 192000; }
int BitOfIndex(int index) { return index == 0 ? 8 : index == 1 ? 16 : 24; }
int ChannelOfIndex(int index) { return index == 0 ? 1 : 2; }

void RecPageCore::SetSettings(const SheetSettings& s)
{
    m_AutoStop = s.AutoEnd;
    m_Seconds = s.AutoEndTime;
    m_Level = s.AutoEndLevel;
    m_RecordingFile = s.TempFileName;
    m_Preset = s.RecParamDef;
    // Each index and its loaded copy start out equal; GetSettings compares them to see whether the
    // choice has changed.
    m_ChannelIndex = m_LoadedChannelIndex = ChannelIndexOf(s.Channel);
    m_BitIndex = m_LoadedBitIndex = BitIndexOf(s.Bit);
    m_RateIndex = m_LoadedRateIndex = RateIndexOf(s.Sampling);
    m_LoadedSampling = s.Sampling;
    m_LoadedBit = s.Bit;
    m_LoadedChannel = s.Channel;
}

void RecPageCore::GetSettings(SheetSettings& s) const
{
    // Equal indices mean an unchanged choice, so the raw loaded value goes back. A stored rate of
    // 32000 has index -1 and returns as 32000; picking the fourth rate radio gives index 3 and
    // stores 48000.
    s.Channel = m_ChannelIndex == m_LoadedChannelIndex ? m_LoadedChannel : ChannelOfIndex(m_ChannelIndex);
    s.Sampling = m_RateIndex == m_LoadedRateIndex ? m_LoadedSampling : RateOfIndex(m_RateIndex);
    s.Bit = m_BitIndex == m_LoadedBitIndex ? m_LoadedBit : BitOfIndex(m_BitIndex);
    s.RecParamDef = m_Preset;
    s.TempFileName = m_RecordingFile;
    s.AutoEnd = m_AutoStop;
    s.AutoEndTime = m_Seconds;
    s.AutoEndLevel = m_Level;
}

void RecPageCore::DoDataExchange(DataExchange& dx)
{
    const char* const* r = kRateRadios;
    dx.Radio({r[0], r[1], r[2], r[3], r[4], r[5]}, m_RateIndex);
    dx.Radio({kBitRadios[0], kBitRadios[1], kBitRadios[2]}, m_BitIndex);
    dx.Radio({kChannelRadios[0], kChannelRadios[1]}, m_ChannelIndex);
    // These texts only go out to the controls, since ShowRecordingInfo is their source.
    if (!dx.Saving()) {
        dx.Text("IDC_RATE_TEXT", m_RateText);
        dx.Text("IDC_FREE_TEXT", m_FreeText);
        dx.Text("IDC_TIME_TEXT", m_TimeText);
        dx.Text("IDC_FILE_TEXT", m_FileText);
    }
    dx.Check("IDC_AUTO_STOP", m_AutoStop);
    dx.Text("IDC_LEVEL", m_Level);
    dx.MinMax(m_Level, kLevelMin, kLevelMax);
    dx.Text("IDC_SECONDS", m_Seconds);
    dx.MinMax(m_Seconds, kSecondsMin, kSecondsMax);
}

void RecPageCore::ShowRecordingInfo()
{
    // A group showing no choice keeps the stored value, and the texts tell what it takes.
    int rate = m_RateIndex < 0 ? m_LoadedSampling : RateOfIndex(m_RateIndex);
    // A stored depth without a radio is rounded up to whole bytes, so 12 bits count as 2. Radio
    // indices 0, 1 and 2 mean 1, 2 and 3 bytes.
    int sampleBytes = m_BitIndex < 0 ? (m_LoadedBit + 7) / 8 : m_BitIndex + 1;
    int channels = m_ChannelIndex < 0 ? m_LoadedChannel : m_ChannelIndex + 1;
    switch (m_Preset) {
    case 0: sampleBytes = 1, channels = 1, rate = 11025; break;
    case 1: sampleBytes = 1, channels = 1, rate = 22050; break;
    case 2: sampleBytes = 2, channels = 2, rate = 44100; break;
    default: break;
    }
    // Multiplied in 64 bits, with a negative product raised to 0. Preset 2 gives 2 * 2 * 44100 =
    // 176400 bytes per second, about 172.3 once divided by 1024.
    int64_t bytesPerSecond = std::max<int64_t>(static_cast<int64_t>(channels) * sampleBytes * rate, 0);
    m_RateText = Format(platform::LoadString(kRateFormat), bytesPerSecond / 1024.0);

    // m_FreeBytes, when set, replaces the platform query; a missing answer counts as 0 bytes free.
    std::optional<uint64_t> free = m_FreeBytes ? m_FreeBytes(m_RecordingFile) : platform::FreeBytes(m_RecordingFile);
    // The file being replaced gives its room back; below the reserve nothing is left.
    int64_t room = static_cast<int64_t>(free.value_or(0)) - kReserveBytes + FileLength(m_RecordingFile);
    if (room < 0)
        room = 0;
    m_FreeText = Format(platform::LoadString(kFreeFormat), room / 1048576.0);

    // Rounded to the nearest second, and 0 when the data rate is 0, which avoids dividing by it. A
    // room of 1073741824 bytes at 176400 per second gives 6087 seconds, shown as 1h41m27s.
    int64_t seconds = bytesPerSecond ? static_cast<int64_t>(static_cast<double>(room) / bytesPerSecond + 0.5) : 0;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, kTimeFormat, seconds / 60 / 60, seconds / 60 % 60, seconds % 60);
    m_TimeText = buffer;

    std::string fileFormat = platform::LoadString(kFileFormat);
    // Format length plus path length plus the terminator is enough as long as the format's one
    // conversion is a %s, which the path replaces.
    std::vector<char> text(fileFormat.size() + m_RecordingFile.size() + 1);
    std::snprintf(text.data(), text.size(), fileFormat.c_str(), m_RecordingFile.c_str());
    m_FileText = text.data();
}

void RecPageCore::EnableUserControls()
{
    bool user = m_Preset == kUserDefined;
    for (const char* id : {"IDC_CHANNEL_GROUP", "IDC_BIT_GROUP", "IDC_RATE_GROUP"})
        Enable(id, user);
    for (const char* id : kRateRadios)
        Enable(id, user);
    for (const char* id : kBitRadios)
        Enable(id, user);
    for (const char* id : kChannelRadios)
        Enable(id, user);
}

void RecPageCore::EnableAutoStopControls()
{
    for (const char* id : {"IDC_LEVEL", "IDC_LEVEL_LABEL", "IDC_SECONDS", "IDC_SECONDS_LABEL"})
        Enable(id, m_AutoStop == 1);
}

// The auto-stop controls and IDC_TEMP_FILE are not in these lists, so a lock leaves them as they
// are.
void RecPageCore::LockControls()
{
    for (const char* id : {"IDC_PRESET_LABEL", "IDC_PRESET", "IDC_CHANNEL_GROUP", "IDC_BIT_GROUP", "IDC_RATE_GROUP",
                           "IDC_RATE_TEXT", "IDC_FREE_TEXT", "IDC_TIME_TEXT", "IDC_FILE_TEXT"})
        Enable(id, false);
    for (const char* id : kRateRadios)
        Enable(id, false);
    for (const char* id : kBitRadios)
        Enable(id, false);
    for (const char* id : kChannelRadios)
        Enable(id, false);
}

void RecPageCore::OnInitDialog()
{
    UpdateData(false);
    std::vector<std::string> presets;
    for (unsigned id : kPresetTexts)
        presets.push_back(platform::LoadString(id));
    Controls().SetItems("IDC_PRESET", presets);
    Controls().SetSelection("IDC_PRESET", m_Preset);
    EnableUserControls();
    EnableAutoStopControls();
    ShowRecordingInfo();
    // Written again because the first exchange ran before ShowRecordingInfo had built the texts.
    UpdateData(false);
    // Has to follow EnableUserControls, which would switch the format radios back on for preset 3.
    if (m_BusyLock == 1)
        LockControls();
    int major = 0, minor = 0;
    GetOSVersion(major, minor);
    if (major < 6)
        for (const char* id : {"IDC_RATE_48K", "IDC_RATE_96K", "IDC_RATE_192K", "IDC_BIT_24"})
            Enable(id, false);
}

void RecPageCore::OnSelChange(const std::string& id)
{
    if (id != "IDC_PRESET")
        return;
    UpdateData(true);
    // DoDataExchange does not carry the preset, so it is fetched by hand. The list was filled in
    // preset order, so the position is the preset number.
    m_Preset = Controls().GetSelection("IDC_PRESET");
    ShowRecordingInfo();
    UpdateData(false);
    EnableUserControls();
}

void RecPageCore::OnCommand(const std::string& id)
{
    if (IsFormatRadio(id)) {
        UpdateData(true);
        ShowRecordingInfo();
        UpdateData(false);
    } else if (id == "IDC_AUTO_STOP") {
        UpdateData(true);
        EnableAutoStopControls();
    } else if (id == "IDC_TEMP_FILE") {
        UpdateData(true);
        // The dialog works on a copy, so any result other than 1 leaves m_RecordingFile untouched.
        std::string path = m_RecordingFile;
        int chosen = m_PromptFileName ? m_PromptFileName(path)
                                      : ShowFileDialog(path, "WAVﾌｧｲﾙ(*.wav)", "*.wav", 0);
        if (chosen == 1) {
            m_RecordingFile = path;
            ShowRecordingInfo();
            UpdateData(false);
        }
    }
}
