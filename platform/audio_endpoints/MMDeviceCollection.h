#pragma once
// The endpoints one enumeration found, in the server's order.
#include <memory>
#include <vector>

#include "platform/audio_endpoints/AudioEndpointTypes.h"

namespace platform::audio {

class MMDevice;

class MMDeviceCollection {
public:
    explicit MMDeviceCollection(std::vector<std::shared_ptr<MMDevice>> devices) : m_devices(std::move(devices)) {}
    HRESULT GetCount(uint32_t& count) const;
    // E_INVALIDARG for an index beyond the count.
    HRESULT Item(uint32_t index, std::shared_ptr<MMDevice>& out) const;

private:
    std::vector<std::shared_ptr<MMDevice>> m_devices;
};

} // namespace platform::audio
