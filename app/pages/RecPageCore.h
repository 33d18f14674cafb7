#pragma once
// The recording page's logic: the quality preset, the user-defined format, the recording file
// and the silence auto-stop, with the data rate, free space and recording time the format gives.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/pages/PageCore.h"
#include "app/document/SheetSettings.h"

class RecPageCore : public PageCore {
public:
    void SetSettings(const SheetSettings& s);
    void GetSettings(SheetSettings& s) const;

    void OnInitDialog() override;
    void OnCommand(const std::string& id) override;
    void OnSelChange(const std::string& id) override;

    void ShowRecordingInfo();
    void EnableUserControls();
    void EnableAutoStopControls();
    void LockControls();

    // Asks for the recording file's name, starting from path; 1 with path replaced when chosen.
    std::function<int(std::string& path)> m_PromptFileName;
    // Free bytes where the recording file lives; tests give fixed figures.
    std::function<std::optional<uint64_t>(const std::string& path)> m_FreeBytes;

    int m_BusyLock = 0;
    std::string m_RecordingFile;
    int m_Preset = 0;         // 0 telephone, 1 radio, 2 CD, 3 user-defined
    int m_RateIndex = 0;      // 11025, 22050, 44100, 48000, 96000, 192000 Hz
    int m_BitIndex = 0;       // 8, 16, 24 bits
    int m_ChannelIndex = 0;   // mono, stereo
    std::string m_RateText, m_FreeText, m_TimeText, m_FileText;
    int m_AutoStop = 0;
    int m_Level = 0;
    int m_Seconds = 0;

protected:
    void DoDataExchange(DataExchange& dx) override;

private:
    // The stored format as loaded: a value the radios cannot show checks no radio of its group
    // and is stored back unchanged unless the user picks one.
    int m_LoadedSampling = 0, m_LoadedBit = 0, m_LoadedChannel = 0;
    int m_LoadedRateIndex = -1, m_LoadedBitIndex = -1, m_LoadedChannelIndex = -1;
};

int RateIndexOf(int sampling);
int BitIndexOf(int bit);
int ChannelIndexOf(int channel);
int RateOfIndex(int index);
int BitOfIndex(int index);
int ChannelOfIndex(int index);
