#pragma once
// The entry to the sound server's endpoints: the default one of a direction and the list of the
// active ones.
#include <memory>

#include "platform/audio_endpoints/AudioEndpointTypes.h"

namespace platform::audio {

class MMDevice;
class MMDeviceCollection;
class PulseConnection;

class MMDeviceEnumerator {
public:
    // Fails (E_FAIL) when no sound server answers.
    static HRESULT CoCreateInstance(std::shared_ptr<MMDeviceEnumerator>& out);

    // E_NOTFOUND when the server names no default endpoint of the direction, or names one it lacks.
    HRESULT GetDefaultAudioEndpoint(EDataFlow flow, ERole role, std::shared_ptr<MMDevice>& out);
    // A snapshot of the endpoints in the server's order; DEVICE_STATE_ACTIVE leaves out unplugged ones.
    HRESULT EnumAudioEndpoints(EDataFlow flow, uint32_t stateMask, std::shared_ptr<MMDeviceCollection>& out);

private:
    explicit MMDeviceEnumerator(std::shared_ptr<PulseConnection> connection) : m_connection(std::move(connection)) {}
    std::shared_ptr<PulseConnection> m_connection;
};

} // namespace platform::audio
