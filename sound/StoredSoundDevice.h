#pragma once
// The stored choice of the playback and the recording device. "SoundCard"/"DevIdNo1" and
// "DevIdNo2" keep the position in the list the user chose from (-1: none chosen, the default
// device); beside each, "DevName1" and "DevName2" keep that device's name, so that a list the
// server gives in another order (devices plugged in, a restart) still finds the device chosen.
#include <string>
#include <vector>

#include "platform/wave/WaveDevice.h"

struct StoredSoundDevice {
    int number = 0;
    std::string name;   // empty when a choice was stored without one (an older profile, -1)

    static StoredSoundDevice Read(platform::WaveDevice::Direction direction);
    // Stores the position chosen in names and the name found there.
    static void Write(platform::WaveDevice::Direction direction, int number, const std::vector<std::string>& names);

    // The position to use in today's list: the stored one while its device is still there or
    // the name is unknown, else where the name is now. gone: the named device is listed no more;
    // the default device is given then, not whichever device took its place in the list.
    int Resolve(const std::vector<std::string>& names, bool& gone) const;
};
