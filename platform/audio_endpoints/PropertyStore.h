#pragma once
// The readable properties of an endpoint: its friendly name.
#include <string>

#include "platform/audio_endpoints/AudioEndpointTypes.h"

namespace platform::audio {

class PropertyStore {
public:
    explicit PropertyStore(std::string friendlyName) : m_friendlyName(std::move(friendlyName)) {}
    // S_OK with an empty value when the property is not there (an endpoint without description).
    HRESULT GetValue(const PROPERTYKEY& key, PROPVARIANT& value) const;

private:
    std::string m_friendlyName;
};

} // namespace platform::audio
