/*
 * Answers the friendly name key alone; the value is cleared first, so a reused variant keeps no
 * old text.
 */
#include "platform/audio_endpoints/PropertyStore.h"

namespace platform::audio {

HRESULT PropertyStore::GetValue(const PROPERTYKEY& key, PROPVARIANT& value) const
{
    PropVariantClear(value);
    if (key == PKEY_Device_FriendlyName && !m_friendlyName.empty()) {
        value.vt = PROPVARIANT::VT_LPWSTR;
        value.pwszVal = m_friendlyName;
    }
    return S_OK;
}

} // namespace platform::audio
