#pragma once
// Wave devices on the sound server. Output devices are the sinks in the server's order. Input
// devices are the sources in the server's order, the real inputs first and the monitors of the
// sinks (what a sink plays) after them, so that device 0 is a microphone or line input when
// the machine has one.
#include "platform/wave/WaveBackend.h"

namespace platform {

class PulseWaveBackend : public WaveBackend {
public:
    std::vector<std::string> DeviceNames(WaveDevice::Direction direction) override;
    WaveResult Open(WaveDevice::Direction direction, int device, const WAVEFORMATEX& format,
                    wxEvtHandler* target, std::unique_ptr<WaveDevice>& out) override;
};

} // namespace platform
