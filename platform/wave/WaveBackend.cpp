/*
 * Picks the backend that wave devices are opened through and checks the PCM formats they take.
 */
#include "platform/wave/WaveBackend.h"

#include <atomic>

#include "platform/wave/PulseWaveBackend.h"

namespace platform {

namespace {
std::atomic<WaveBackend*> g_installed{nullptr};
}

WaveBackend& WaveBackend::Current()
{
    if (WaveBackend* b = g_installed.load())
        return *b;
    // Built on the first call that finds no backend installed, then kept for later calls.
    static PulseWaveBackend pulse;
    return pulse;
}

WaveBackend* WaveBackend::Install(WaveBackend* backend)
{
    return g_installed.exchange(backend);
}

bool IsSupportedWaveFormat(const WAVEFORMATEX& f)
{
    if (f.wFormatTag != WAVE_FORMAT_PCM)
        return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16 && f.wBitsPerSample != 24)
        return false;
    if (f.nChannels != 1 && f.nChannels != 2)
        return false;
    if (f.nSamplesPerSec < 1 || f.nSamplesPerSec > 384000)
        return false;
    // 24-bit stereo, for example, must have 2 * 24 / 8 = 6 bytes per frame.
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

} // namespace platform
