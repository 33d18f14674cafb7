// A user who walks at random through the running program keeps everything no step was allowed
// to change. The suite walks a fixed set of seeds; WALK_SEED and WALK_STEPS walk one seed as
// long as asked (scripts/walk.sh).
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "UserWalk.h"
#include "support/LiveSinkSuite.h"

namespace {

// Under the address sanitizer each step's checks of the disk take several times as long: there
// the same seeds walk their first 100 steps, the memory checks of every command still among them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kStepsPerSeed = 100;
#else
constexpr int64_t kStepsPerSeed = 250;
#endif

std::vector<uint64_t> Seeds()
{
    if (const char* seed = std::getenv("WALK_SEED"))
        return {std::strtoull(seed, nullptr, 10)};
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

int64_t Steps()
{
    const char* steps = std::getenv("WALK_STEPS");
    return steps ? std::strtoll(steps, nullptr, 10) : kStepsPerSeed;
}

class UserWalk : public testsupport::LiveSinkSuite<::testing::TestWithParam<uint64_t>> {};

TEST_P(UserWalk, KeepsWhatNoStepMayChange)
{
    ASSERT_TRUE(server->Ready());
    apptest::Session session;
    walktest::UserWalk walk(GetParam(), session);
    const auto start = std::chrono::steady_clock::now();
    const bool clean = walk.Walk(Steps());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(clean) << walk.Report();
    std::printf("seed %llu: %lld steps in %.1f s (%.1f steps a second)\n", static_cast<unsigned long long>(GetParam()),
                static_cast<long long>(walk.StepsDone()), seconds, walk.StepsDone() / seconds);
}

INSTANTIATE_TEST_SUITE_P(Seed, UserWalk, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<uint64_t>& info) { return std::to_string(info.param); });

} // namespace
