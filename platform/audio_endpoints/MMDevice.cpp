/*
 * Answers id and properties from the state copied in at construction, without asking the server,
 * so they stay readable after the endpoint is gone.
 */
#include "platform/audio_endpoints/MMDevice.h"

#include "platform/audio_endpoints/AudioEndpointVolume.h"
#include "platform/audio_endpoints/PropertyStore.h"

namespace platform::audio {

MMDevice::MMDevice(std::shared_ptr<PulseConnection> connection, EDataFlow flow, EndpointState state)
    : m_connection(std::move(connection)), m_flow(flow), m_state(std::move(state))
{
}

HRESULT MMDevice::GetId(std::string& id) const
{
    id = m_state.name;
    return S_OK;
}

HRESULT MMDevice::OpenPropertyStore(uint32_t access, std::shared_ptr<PropertyStore>& out) const
{
    out.reset();
    if (access != STGM_READ)
        return E_INVALIDARG;
    out = std::make_shared<PropertyStore>(m_state.description);
    return S_OK;
}

HRESULT MMDevice::Activate(std::shared_ptr<AudioEndpointVolume>& out) const
{
    out.reset();
    EndpointState now;
    // Asked just to learn whether the endpoint still exists: the fetched state is dropped, since
    // AudioEndpointVolume fetches its own by name.
    HRESULT hr = m_connection->Get(m_flow, m_state.name, now);
    if (FAILED(hr))
        return hr;
    out = std::make_shared<AudioEndpointVolume>(m_connection, m_flow, m_state.name);
    return S_OK;
}

} // namespace platform::audio
