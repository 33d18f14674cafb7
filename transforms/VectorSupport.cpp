/*
 * Picks AVX2 when build and processor both allow it, unless the run-time switch forbids it.
 */
#include "transforms/VectorSupport.h"

#include <atomic>

#include "transforms/Float8.h"

namespace vectors {

namespace {
std::atomic<bool> BaselineOnly{false};
}

bool UseAvx2()
{
#if defined(PEXAMON_HAVE_AVX2)
    static const bool machineHasAvx2 = __builtin_cpu_supports("avx2");
    // Relaxed order suffices, as the flag publishes no other data.
    return machineHasAvx2 && !BaselineOnly.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void LimitToBaseline(bool baselineOnly) { BaselineOnly = baselineOnly; }

}  // namespace vectors
