/*
 * Remembers a chosen device as a list position plus the name found there, under one pair of
 * profile keys per direction, and turns the pair back into a position once the list may have
 * changed. Write stores both halves and Read loads them; Resolve works on the loaded values alone
 * and leaves the profile as it is.
 */
#include "sound/StoredSoundDevice.h"

#include <algorithm>

#include "platform/profile/Profile.h"
#include "platform/wave/WaveBackend.h"

namespace {

constexpr const char* kSection = "SoundCard";

const char* NumberKey(platform::WaveDevice::Direction direction)
{
    return direction == platform::WaveDevice::Direction::Output ? "DevIdNo1" : "DevIdNo2";
}

const char* NameKey(platform::WaveDevice::Direction direction)
{
    return direction == platform::WaveDevice::Direction::Output ? "DevName1" : "DevName2";
}

} // namespace

StoredSoundDevice StoredSoundDevice::Read(platform::WaveDevice::Direction direction)
{
    auto& profile = platform::Profile::Instance();
    StoredSoundDevice stored;
    stored.number = profile.GetInt(kSection, NumberKey(direction), 0);
    stored.name = profile.GetString(kSection, NameKey(direction), "");
    return stored;
}

void StoredSoundDevice::Write(platform::WaveDevice::Direction direction, int number,
                              const std::vector<std::string>& names)
{
    auto& profile = platform::Profile::Instance();
    profile.WriteInt(kSection, NumberKey(direction), number);
    // A position outside the list, -1 included, writes an empty name over the earlier one, so
    // Resolve cannot follow a previous choice.
    const bool listed = number >= 0 && static_cast<size_t>(number) < names.size();
    profile.WriteString(kSection, NameKey(direction), listed ? names[static_cast<size_t>(number)] : std::string());
}

int StoredSoundDevice::Resolve(const std::vector<std::string>& names, bool& gone) const
{
    gone = false;
    if (name.empty() || number < 0)
        return number;
    // Checked before the search because std::find gives the first match: of two devices with equal
    // names, the chosen one is kept.
    if (static_cast<size_t>(number) < names.size() && names[static_cast<size_t>(number)] == name)
        return number;
    auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end())
        return static_cast<int>(found - names.begin());
    gone = true;
    return platform::kDefaultWaveDevice;
}
