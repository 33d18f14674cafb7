/*
 * Lists the active endpoints of one direction, finds the default among them and opens the level
 * control of a chosen one. Enumerate fills the devices, names and count under one index, which
 * OpenEndpointVolume then takes, so it has to run first. Its -1 can mean a failure or merely that
 * no listed endpoint is the default; m_nCount tells whether there is a list.
 */
#include "mixer/CAudioEndpointList.h"

#include "platform/audio_endpoints/PropertyStore.h"
#include "platform/ui/MessageBox.h"

using namespace platform::audio;

namespace {

// A device whose name cannot be read still gets an entry, which keeps list positions and device
// indexes the same.
std::string FriendlyName(const std::shared_ptr<MMDevice>& device)
{
    std::shared_ptr<PropertyStore> store;
    if (!device || device->OpenPropertyStore(STGM_READ, store) != S_OK || !store)
        return CAudioEndpointList::kUnavailableName;
    PROPVARIANT value;
    std::string name = CAudioEndpointList::kUnavailableName;
    // pwszVal is meaningful only for this variant type; the text is copied before the variant is
    // cleared.
    if (store->GetValue(PKEY_Device_FriendlyName, value) == S_OK && value.vt == PROPVARIANT::VT_LPWSTR)
        name = value.pwszVal;
    PropVariantClear(value);
    return name;
}

} // namespace

int CAudioEndpointList::Enumerate(int playback)
{
    // Everything is dropped first, so an early -1 leaves an empty list instead of the previous
    // direction's.
    m_pEnumerator.reset();
    m_pCollection.reset();
    for (auto& d : m_pDevice)
        d.reset();
    m_pEndpointVolume.reset();
    m_nCount = 0;

    if (FAILED(MMDeviceEnumerator::CoCreateInstance(m_pEnumerator)) || !m_pEnumerator)
        return -1;
    EDataFlow flow = playback ? eRender : eCapture;

    // The default is told by its unique id: two endpoints may well share one description.
    std::string defaultId;
    std::shared_ptr<MMDevice> defaultDevice;
    if (SUCCEEDED(m_pEnumerator->GetDefaultAudioEndpoint(flow, eConsole, defaultDevice)) && defaultDevice)
        defaultDevice->GetId(defaultId);
    defaultDevice.reset();

    uint32_t count = 0;
    if (FAILED(m_pEnumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, m_pCollection)) || !m_pCollection)
        return -1;
    m_pCollection->GetCount(count);

    int result = -1;
    for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kMaxEndpoints); ++i) {
        m_pCollection->Item(i, m_pDevice[i]);
        m_strName[i] = FriendlyName(m_pDevice[i]);
        std::string id;
        if (m_pDevice[i] && SUCCEEDED(m_pDevice[i]->GetId(id)) && !defaultId.empty() && id == defaultId)
            result = static_cast<int>(i);
        m_nCount = static_cast<int>(i) + 1;
    }
    return result;
}

bool CAudioEndpointList::OpenEndpointVolume(int index)
{
    // The old control goes even if the new one fails to open, so sliders cannot act on a
    // deselected endpoint.
    m_pEndpointVolume.reset();
    HRESULT hr = E_FAIL;
    if (index >= 0 && index < m_nCount && m_pDevice[index])
        hr = m_pDevice[index]->Activate(m_pEndpointVolume);
    if (SUCCEEDED(hr) && m_pEndpointVolume)
        return true;
    m_pEndpointVolume.reset();
    platform::ShowMessage("Error", std::string(), platform::MB_OK);
    return false;
}

void CAudioEndpointList::CloseEndpointVolume()
{
    m_pEndpointVolume.reset();
}

// The count and names stay; until the next Enumerate, the null device makes OpenEndpointVolume
// refuse.
void CAudioEndpointList::ReleaseAll()
{
    for (auto& d : m_pDevice)
        d.reset();
    m_pEnumerator.reset();
    m_pEndpointVolume.reset();
    m_pCollection.reset();
}
