/*
 * Gives indexed access to a fixed list; Item empties out first, so a bad index leaves null, not an
 * earlier device.
 */
#include "platform/audio_endpoints/MMDeviceCollection.h"

namespace platform::audio {

HRESULT MMDeviceCollection::GetCount(uint32_t& count) const
{
    count = static_cast<uint32_t>(m_devices.size());
    return S_OK;
}

HRESULT MMDeviceCollection::Item(uint32_t index, std::shared_ptr<MMDevice>& out) const
{
    out.reset();
    if (index >= m_devices.size())
        return E_INVALIDARG;
    out = m_devices[index];
    return S_OK;
}

} // namespace platform::audio
