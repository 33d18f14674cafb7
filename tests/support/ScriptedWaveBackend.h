#pragma once
// An in-process wave backend for unit tests: the test decides when input arrives, when output is
// heard and when a device fails; nothing runs on a thread of its own. Installed while it lives.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave/WaveBackend.h"
#include "platform/wave/WaveEvent.h"

namespace testsupport {

class ScriptedWaveDevice : public platform::WaveDevice {
public:
    ScriptedWaveDevice(Direction direction, const WAVEFORMATEX& format, wxEvtHandler* target, int number);
    ~ScriptedWaveDevice() override;

    int Number() const { return m_number; }
    bool Started() const { return Running(); }
    bool Closed() const { return m_closedSeen; }
    int Resets() const { return m_resets; }
    bool Queued() const { return HasQueued(); }

    // Input: the device captures these bytes (queued buffers fill in order; what finds no buffer
    // is held, and what does not fit there is lost). Returns the bytes taken.
    size_t Capture(const std::vector<uint8_t>& bytes);
    // Input: n bytes the device could not capture (a server that stood still).
    void Hole(size_t n) { DeliverSilence(n); }
    // Output: the device plays n bytes out of the queued buffers and returns them.
    std::vector<uint8_t> Play(size_t n);
    // The device goes away (unplugged, server gone).
    void Fail() { MarkFailed(); }

protected:
    void OnClose() override { m_closedSeen = true; }
    platform::WaveResult OnReset() override
    {
        ++m_resets;
        return platform::WAVE_OK;
    }

private:
    int m_number;
    bool m_closedSeen = false;
    int m_resets = 0;
};

class ScriptedWaveBackend : public platform::WaveBackend {
public:
    ScriptedWaveBackend(std::vector<std::string> inputs = {"Scripted In"},
                        std::vector<std::string> outputs = {"Scripted Out"});
    ~ScriptedWaveBackend() override;

    std::vector<std::string> DeviceNames(platform::WaveDevice::Direction direction) override;
    platform::WaveResult Open(platform::WaveDevice::Direction direction, int device, const WAVEFORMATEX& format,
                              wxEvtHandler* target, std::unique_ptr<platform::WaveDevice>& out) override;

    // The next open fails with this code (once).
    void FailNextOpen(platform::WaveResult code) { m_nextOpenError = code; }
    // The device opened last in each direction while it is open, else null.
    ScriptedWaveDevice* Input() const { return m_input; }
    ScriptedWaveDevice* Output() const { return m_output; }
    int Opens() const { return m_opens; }
    WAVEFORMATEX LastFormat() const { return m_lastFormat; }
    int LastNumber() const { return m_lastNumber; }

    // Queues a notification as a device would, e.g. one of a device closed long ago.
    static void Notify(wxEvtHandler* target, platform::WaveEvent::Kind kind, uint64_t device,
                       platform::WaveHeader* header);

    void Forget(ScriptedWaveDevice* device);

private:
    std::vector<std::string> m_inputs, m_outputs;
    platform::WaveResult m_nextOpenError = platform::WAVE_OK;
    ScriptedWaveDevice* m_input = nullptr;
    ScriptedWaveDevice* m_output = nullptr;
    int m_opens = 0;
    WAVEFORMATEX m_lastFormat{};
    int m_lastNumber = -2;
    platform::WaveBackend* m_previous = nullptr;
};

} // namespace testsupport
