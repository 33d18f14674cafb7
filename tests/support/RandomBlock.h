#pragma once
// A block of float samples spread evenly over the whole range of percent of full scale, the same
// for the same seed.
#include <random>
#include <vector>

namespace testsupport {

inline std::vector<float> RandomBlock(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-100.0f, 100.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

} // namespace testsupport
