/*
 * Opens one server connection and shares it with the devices it creates, so the connection lives
 * on while the enumerator or one of those devices still holds it.
 */
#include "platform/audio_endpoints/MMDeviceEnumerator.h"

#include <cerrno>
#include <vector>

#include "platform/audio_endpoints/MMDevice.h"
#include "platform/audio_endpoints/MMDeviceCollection.h"
#include "platform/audio_endpoints/PulseConnection.h"

namespace platform::audio {

HRESULT MMDeviceEnumerator::CoCreateInstance(std::shared_ptr<MMDeviceEnumerator>& out)
{
    out.reset();
    auto connection = PulseConnection::Connect(program_invocation_short_name);
    if (!connection)
        return E_FAIL;
    out.reset(new MMDeviceEnumerator(std::move(connection)));
    return S_OK;
}

// The role is ignored: the server's one default per direction serves them all.
HRESULT MMDeviceEnumerator::GetDefaultAudioEndpoint(EDataFlow flow, ERole, std::shared_ptr<MMDevice>& out)
{
    out.reset();
    std::string name;
    if (!m_connection->DefaultName(flow, name))
        return E_NOTFOUND;
    EndpointState state;
    // A default source that is a sink's monitor counts as gone in Get, so it ends here as
    // E_NOTFOUND, as does a request that timed out.
    if (m_connection->Get(flow, name, state) != S_OK)
        return E_NOTFOUND;
    out = std::make_shared<MMDevice>(m_connection, flow, state);
    return S_OK;
}

HRESULT MMDeviceEnumerator::EnumAudioEndpoints(EDataFlow flow, uint32_t stateMask, std::shared_ptr<MMDeviceCollection>& out)
{
    out.reset();
    std::vector<EndpointState> states;
    if (!m_connection->List(flow, states))
        return E_FAIL;
    std::vector<std::shared_ptr<MMDevice>> devices;
    // Without the active bit in the mask, unavailable endpoints are listed too.
    for (const auto& s : states)
        if (!(stateMask & DEVICE_STATE_ACTIVE) || s.available)
            devices.push_back(std::make_shared<MMDevice>(m_connection, flow, s));
    out = std::make_shared<MMDeviceCollection>(std::move(devices));
    return S_OK;
}

} // namespace platform::audio
