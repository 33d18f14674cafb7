#pragma once
// The level control of one endpoint: the master level and each channel's level as scalars from
// 0.0 to 1.0, where 1.0 is the server's normal (100 %) volume; levels above it read as 1.0.
// Every call asks the server afresh, so levels changed by other programs show at once.
#include <memory>
#include <string>

#include "platform/audio_endpoints/AudioEndpointTypes.h"

namespace platform::audio {

class PulseConnection;

class AudioEndpointVolume {
public:
    AudioEndpointVolume(std::shared_ptr<PulseConnection> connection, EDataFlow flow, std::string name);

    // Each call gives AUDCLNT_E_DEVICE_INVALIDATED once the endpoint or the server is gone.
    HRESULT GetChannelCount(uint32_t& count) const;
    HRESULT GetMasterVolumeLevelScalar(float& level) const;
    HRESULT GetChannelVolumeLevelScalar(uint32_t channel, float& level) const;
    // Sets the loudest channel to the level and keeps the balance between the channels.
    HRESULT SetMasterVolumeLevelScalar(float level);
    // E_INVALIDARG for a channel the endpoint lacks or a level outside 0.0 to 1.0.
    HRESULT SetChannelVolumeLevelScalar(uint32_t channel, float level);

private:
    std::shared_ptr<PulseConnection> m_connection;
    EDataFlow m_flow;
    std::string m_name;
};

} // namespace platform::audio
