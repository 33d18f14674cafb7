#pragma once
#include <cstdint>

// Milliseconds 0..9,999,999, starting again from 0 every 10,000 seconds; an elapsed time is the
// difference of two readings plus 10,000,000 when that is negative. Never goes back when the
// system clock is set.
int MsClock();
constexpr int kMsClockWrap = 10000000;

// ms x rate / 1000 in 64-bit arithmetic, truncated toward zero.
int64_t MsToSamples(int64_t ms, int64_t rate);

void SleepMs(int ms);
