/*
 * Converts between the server's integer channel volumes and scalars. Each getter and setter
 * fetches the endpoint's state by direction and name through the shared connection, and a failed
 * fetch is passed on unchanged. The setters edit a copy of the fetched volume and send all
 * channels back in one request.
 */
#include "platform/audio_endpoints/AudioEndpointVolume.h"

#include <algorithm>
#include <cmath>

#include "platform/audio_endpoints/PulseConnection.h"

namespace platform::audio {

namespace {

float ScalarOf(pa_volume_t v)
{
    // Amplified volumes are capped: 98304 over the norm of 65536 would be 1.5 and reads as 1.0.
    return std::min(1.0f, static_cast<float>(v) / static_cast<float>(PA_VOLUME_NORM));
}

pa_volume_t VolumeOf(float level)
{
    // Rounds to the nearest step, so 0.1 (6553.6 steps) becomes 6554, not 6553.
    return static_cast<pa_volume_t>(std::lround(static_cast<double>(level) * PA_VOLUME_NORM));
}

bool ValidLevel(float level)
{
    return level >= 0.0f && level <= 1.0f;   // also false for NaN
}

} // namespace

AudioEndpointVolume::AudioEndpointVolume(std::shared_ptr<PulseConnection> connection, EDataFlow flow, std::string name)
    : m_connection(std::move(connection)), m_flow(flow), m_name(std::move(name))
{
}

HRESULT AudioEndpointVolume::GetChannelCount(uint32_t& count) const
{
    count = 0;
    EndpointState s;
    HRESULT hr = m_connection->Get(m_flow, m_name, s);
    if (SUCCEEDED(hr))
        count = s.volume.channels;
    return hr;
}

HRESULT AudioEndpointVolume::GetMasterVolumeLevelScalar(float& level) const
{
    level = 0.0f;
    EndpointState s;
    HRESULT hr = m_connection->Get(m_flow, m_name, s);
    if (SUCCEEDED(hr))
        level = ScalarOf(pa_cvolume_max(&s.volume));
    return hr;
}

HRESULT AudioEndpointVolume::GetChannelVolumeLevelScalar(uint32_t channel, float& level) const
{
    level = 0.0f;
    EndpointState s;
    HRESULT hr = m_connection->Get(m_flow, m_name, s);
    if (FAILED(hr))
        return hr;
    if (channel >= s.volume.channels)
        return E_INVALIDARG;
    level = ScalarOf(s.volume.values[channel]);
    return S_OK;
}

HRESULT AudioEndpointVolume::SetMasterVolumeLevelScalar(float level)
{
    if (!ValidLevel(level))
        return E_INVALIDARG;
    EndpointState s;
    HRESULT hr = m_connection->Get(m_flow, m_name, s);
    if (FAILED(hr))
        return hr;
    pa_cvolume v = s.volume;
    // Brings the loudest channel to the level: 65536 and 32768 at 0.5 become 32768 and 16384. With
    // all channels at zero there is no balance to keep, and each gets the level.
    pa_cvolume_scale(&v, VolumeOf(level));
    return m_connection->SetVolume(m_flow, m_name, v);
}

HRESULT AudioEndpointVolume::SetChannelVolumeLevelScalar(uint32_t channel, float level)
{
    if (!ValidLevel(level))
        return E_INVALIDARG;
    EndpointState s;
    HRESULT hr = m_connection->Get(m_flow, m_name, s);
    if (FAILED(hr))
        return hr;
    // The channel count arrives with the fetched state, so the index is checked here, before it
    // reaches values.
    if (channel >= s.volume.channels)
        return E_INVALIDARG;
    pa_cvolume v = s.volume;
    v.values[channel] = VolumeOf(level);
    return m_connection->SetVolume(m_flow, m_name, v);
}

} // namespace platform::audio
