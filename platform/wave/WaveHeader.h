#pragma once
// One device buffer as the engine hands it to a wave device: the memory stays the engine's, the
// device fills it (input) or plays it (output) and gives it back with a notification.
#include <cstdint>

namespace platform {

enum WaveHeaderFlags : uint32_t {
    WHDR_DONE = 0x01,      // the device has given the buffer back
    WHDR_PREPARED = 0x02,  // prepared for a device; must be unprepared before it is freed
    WHDR_INQUEUE = 0x10,   // queued on a device
};

struct WaveHeader {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;   // bytes of data
    uint32_t bytesRecorded = 0;  // input: bytes the device filled
    uint32_t flags = 0;
};

} // namespace platform
