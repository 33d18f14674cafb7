/*
 * Reads a monotonic clock as wrapping milliseconds, converts durations to sample counts and
 * sleeps.
 */
#include "platform/os/Timing.h"

#include <chrono>
#include <thread>
#include <time.h>

int MsClock()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Reducing the seconds first keeps the result within int: 12345.678 s gives 2345678.
    return static_cast<int>((static_cast<int64_t>(ts.tv_sec) % 10000) * 1000 + ts.tv_nsec / 1000000);
}

int64_t MsToSamples(int64_t ms, int64_t rate)
{
    return ms * rate / 1000;
}

void SleepMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
