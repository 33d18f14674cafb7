#pragma once
// Result codes of the wave devices and their texts for the user.
#include <string>

namespace platform {

using WaveResult = unsigned;

enum : WaveResult {
    WAVE_OK = 0,
    WAVE_ERR_ERROR = 1,          // unspecified device error
    WAVE_ERR_BADDEVICEID = 2,    // no device with that number
    WAVE_ERR_INVALHANDLE = 5,    // the device is closed
    WAVE_ERR_NODRIVER = 6,       // no sound server, or the device went away
    WAVE_ERR_NOMEM = 7,
    WAVE_ERR_INVALPARAM = 11,    // a header without memory, or an operation of the other direction
    WAVE_ERR_BADFORMAT = 32,     // the device cannot take the format
    WAVE_ERR_STILLPLAYING = 33,  // the buffer is still queued
    WAVE_ERR_UNPREPARED = 34,    // the buffer was not prepared
};

// The text shown for a code, at most 128 characters.
std::string WaveErrorText(WaveResult code);

} // namespace platform
