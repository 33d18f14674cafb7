#pragma once
// Where wave devices come from: the sound server (PulseAudio, which PipeWire also serves), or a
// backend a test installs. Devices are numbered from 0 in the order DeviceNames gives; -1 is the
// server's default device of that direction.
#include <memory>
#include <string>
#include <vector>

#include "platform/wave/WaveDevice.h"

class wxEvtHandler;

namespace platform {

constexpr int kDefaultWaveDevice = -1;

class WaveBackend {
public:
    virtual ~WaveBackend() = default;

    // The names of the devices of one direction, in number order; empty when there are none or
    // the server cannot be reached.
    virtual std::vector<std::string> DeviceNames(WaveDevice::Direction direction) = 0;

    // Opens a device (a number from DeviceNames, or kDefaultWaveDevice) for the PCM format;
    // notifications go to the target as queued EVT_WAVE_NOTIFY events.
    virtual WaveResult Open(WaveDevice::Direction direction, int device, const WAVEFORMATEX& format,
                            wxEvtHandler* target, std::unique_ptr<WaveDevice>& out) = 0;

    // The backend in use: the sound server unless a test installed another.
    static WaveBackend& Current();
    // Installs a backend (null: the sound server again); returns the previous one.
    static WaveBackend* Install(WaveBackend* backend);
};

// True for the formats the devices take: PCM, 8-bit unsigned, 16-bit or packed 24-bit, 1 or 2
// channels, a rate from 1 Hz to 384 kHz, with consistent derived fields.
bool IsSupportedWaveFormat(const WAVEFORMATEX& format);

} // namespace platform
