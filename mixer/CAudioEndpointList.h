#pragma once
// The active endpoints of one direction, which of them is the default, and the level control of
// the one the user selects.
#include <array>
#include <memory>
#include <string>

#include "platform/audio_endpoints/AudioEndpointVolume.h"
#include "platform/audio_endpoints/MMDevice.h"
#include "platform/audio_endpoints/MMDeviceCollection.h"
#include "platform/audio_endpoints/MMDeviceEnumerator.h"

class CAudioEndpointList {
public:
    static constexpr int kMaxEndpoints = 30;
    static constexpr const char* kUnavailableName = "<Device not available>";

    // Lists the playback (non-zero) or recording (zero) endpoints; returns the list index of the
    // default endpoint, or -1.
    int Enumerate(int playback);
    // Opens the level control of endpoint index; shows "Error" and returns false when it cannot.
    bool OpenEndpointVolume(int index);
    // Closes the level control only (its endpoint has gone); the list stays.
    void CloseEndpointVolume();
    void ReleaseAll();

    int m_nCount = 0;
    std::array<std::string, kMaxEndpoints> m_strName;
    std::shared_ptr<platform::audio::MMDeviceEnumerator> m_pEnumerator;
    std::shared_ptr<platform::audio::MMDeviceCollection> m_pCollection;
    std::array<std::shared_ptr<platform::audio::MMDevice>, kMaxEndpoints> m_pDevice;
    std::shared_ptr<platform::audio::AudioEndpointVolume> m_pEndpointVolume;
};
