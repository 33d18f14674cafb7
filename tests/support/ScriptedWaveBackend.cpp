/*
 * Stands in for real sound devices: while a backend object exists it is the installed wave
 * backend, and the devices it opens move sound only when a test calls Capture or Play. The caller
 * of Open owns the device, while the backend keeps a plain pointer to the latest one per
 * direction. The file-wide backend pointer lets a dying device clear that entry.
 */
#include "support/ScriptedWaveBackend.h"

#include <wx/event.h>

namespace testsupport {

using platform::WaveDevice;
using platform::WaveResult;

namespace {
ScriptedWaveBackend* g_backend = nullptr;
}

ScriptedWaveDevice::ScriptedWaveDevice(Direction direction, const WAVEFORMATEX& format, wxEvtHandler* target,
                                       int number)
    : WaveDevice(direction, format, target), m_number(number)
{
}

ScriptedWaveDevice::~ScriptedWaveDevice()
{
    // Done in this body because virtual calls made later, from the base destructor, no longer
    // reach this class.
    CloseFromDestructor();
    // Null once the backend has gone, so a device may outlive it.
    if (g_backend)
        g_backend->Forget(this);
}

size_t ScriptedWaveDevice::Capture(const std::vector<uint8_t>& bytes)
{
    if (!Running() || Failed())
        return 0;
    const uint64_t lost = LostBytes();
    DeliverInput(bytes.data(), bytes.size());
    // The rise in the loss count is what was not taken: 100 bytes offered while it goes from 40 to
    // 70 returns 70.
    return bytes.size() - static_cast<size_t>(LostBytes() - lost);
}

std::vector<uint8_t> ScriptedWaveDevice::Play(size_t n)
{
    std::vector<uint8_t> out(n);
    if (!Running() || Failed())
        return {};
    out.resize(TakeOutput(out.data(), n));
    return out;
}

ScriptedWaveBackend::ScriptedWaveBackend(std::vector<std::string> inputs, std::vector<std::string> outputs)
    : m_inputs(std::move(inputs)), m_outputs(std::move(outputs))
{
    g_backend = this;
    m_previous = platform::WaveBackend::Install(this);
}

ScriptedWaveBackend::~ScriptedWaveBackend()
{
    platform::WaveBackend::Install(m_previous);
    g_backend = nullptr;
}

std::vector<std::string> ScriptedWaveBackend::DeviceNames(WaveDevice::Direction direction)
{
    return direction == WaveDevice::Direction::Input ? m_inputs : m_outputs;
}

WaveResult ScriptedWaveBackend::Open(WaveDevice::Direction direction, int device, const WAVEFORMATEX& format,
                                     wxEvtHandler* target, std::unique_ptr<WaveDevice>& out)
{
    out.reset();
    // Counted and recorded before the checks, so refused opens show up too.
    ++m_opens;
    m_lastFormat = format;
    m_lastNumber = device;
    if (m_nextOpenError != platform::WAVE_OK) {
        WaveResult r = m_nextOpenError;
        // A scripted error is used up by one open.
        m_nextOpenError = platform::WAVE_OK;
        return r;
    }
    if (!platform::IsSupportedWaveFormat(format))
        return platform::WAVE_ERR_BADFORMAT;
    const auto& names = direction == WaveDevice::Direction::Input ? m_inputs : m_outputs;
    // With two names, 0 and 1 pass and 2 is refused; the default device skips the range check.
    if (device != platform::kDefaultWaveDevice && (device < 0 || static_cast<size_t>(device) >= names.size()))
        return platform::WAVE_ERR_BADDEVICEID;
    auto dev = std::make_unique<ScriptedWaveDevice>(direction, format, target, device);
    (direction == WaveDevice::Direction::Input ? m_input : m_output) = dev.get();
    out = std::move(dev);
    return platform::WAVE_OK;
}

void ScriptedWaveBackend::Forget(ScriptedWaveDevice* device)
{
    // Compared first, so an older device's end leaves a newer one's entry alone.
    if (m_input == device)
        m_input = nullptr;
    if (m_output == device)
        m_output = nullptr;
}

void ScriptedWaveBackend::Notify(wxEvtHandler* target, platform::WaveEvent::Kind kind, uint64_t device,
                                 platform::WaveHeader* header)
{
    // The queue takes ownership of the event, and the target handles it later from its event loop.
    wxQueueEvent(target, new platform::WaveEvent(EVT_WAVE_NOTIFY, kind, device, header));
}

} // namespace testsupport
