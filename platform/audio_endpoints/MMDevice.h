#pragma once
// One endpoint: its unique id, its properties and its level control.
#include <memory>
#include <string>

#include "platform/audio_endpoints/AudioEndpointTypes.h"
#include "platform/audio_endpoints/PulseConnection.h"

namespace platform::audio {

class AudioEndpointVolume;
class PropertyStore;

class MMDevice {
public:
    MMDevice(std::shared_ptr<PulseConnection> connection, EDataFlow flow, EndpointState state);

    // The server's unique name of the endpoint: what tells two endpoints of one description apart.
    HRESULT GetId(std::string& id) const;
    HRESULT OpenPropertyStore(uint32_t access, std::shared_ptr<PropertyStore>& out) const;
    // AUDCLNT_E_DEVICE_INVALIDATED when the endpoint has gone since it was listed.
    HRESULT Activate(std::shared_ptr<AudioEndpointVolume>& out) const;

private:
    std::shared_ptr<PulseConnection> m_connection;
    EDataFlow m_flow;
    EndpointState m_state;
};

} // namespace platform::audio
