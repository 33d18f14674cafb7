#pragma once
// Result codes, directions and keys of the endpoint interfaces, in the shapes the mixer was
// designed on.
#include <cstdint>
#include <string>

namespace platform::audio {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_NOTFOUND = static_cast<HRESULT>(0x80070490);
// The endpoint is gone (unplugged, its module unloaded) or the sound server went away.
constexpr HRESULT AUDCLNT_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88890004);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Playback endpoints are the server's sinks; recording endpoints its sources that monitor no sink.
enum EDataFlow { eRender, eCapture };
enum ERole { eConsole, eMultimedia, eCommunications };

constexpr uint32_t DEVICE_STATE_ACTIVE = 0x1;
constexpr uint32_t STGM_READ = 0x0;

struct PROPERTYKEY {
    int pid;
    bool operator==(const PROPERTYKEY&) const = default;
};
constexpr PROPERTYKEY PKEY_Device_FriendlyName{14};

// A property value: empty, or a text (UTF-8).
struct PROPVARIANT {
    enum Type { VT_EMPTY, VT_LPWSTR } vt = VT_EMPTY;
    std::string pwszVal;
};

inline void PropVariantClear(PROPVARIANT& v)
{
    v = PROPVARIANT{};
}

} // namespace platform::audio
