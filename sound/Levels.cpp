/*
 * Converts linear values to dB against a reference held in an atomic and kept in the application's
 * profile. Until LoadDbConst or SaveDbConst runs, the reference is 1.
 */
#include "sound/Levels.h"

#include <cmath>

#include "appbase/CPexamonAppBase.h"

std::atomic<double> DbReference{1.0};

namespace {
constexpr const char* kSection = "Param";
constexpr const char* kKey = "DBConst4";
constexpr double kDefaultReference = 1.0;
constexpr double kReference8Bit = 4.0;
constexpr double kSilence = 1e-8;   // -160 dB
} // namespace

double LinearToDb(double x, int bits)
{
    double reference = kReference8Bit;
    if (bits != 8) {
        reference = DbReference.load(std::memory_order_relaxed);
        // A stored 0 would make the division below meaningless, so it counts as 1.
        if (reference == 0.0)
            reference = 1.0;
    }
    double y = x / reference;
    if (y == 0.0)
        return 20.0 * std::log10(kSilence);
    // y = -10 gives -20, and y = -0.1 gives +20.
    return y > 0.0 ? 20.0 * std::log10(y) : -20.0 * std::log10(-y);
}

void LoadDbConst()
{
    DbReference.store(CPexamonAppBase::GetProfileDouble(kSection, kKey, kDefaultReference), std::memory_order_relaxed);
}

void SaveDbConst(double x)
{
    DbReference.store(x, std::memory_order_relaxed);
    CPexamonAppBase::WriteProfileDouble(kSection, kKey, x);
}
