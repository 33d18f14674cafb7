// The start-up FFT speed test on its thread: its count is the one the plain test gives, and a
// reader that needs only a low count gets it without waiting for the test's second.
#include <gtest/gtest.h>

#include <atomic>

#include "transforms/CFFTCalc.h"
#include "app/frame/FFTSpeedTest.h"

namespace {

// A clock that stands still until the test moves it.
struct HeldClock {
    std::atomic<int> now{0};
    int operator()() const { return now.load(); }
};

} // namespace

TEST(FFTSpeedTest, ALowEnoughCountIsGivenWhileTheTestRunsAndTheWholeCountAfter)
{
    HeldClock clock;
    FFTSpeedTest test;
    test.Start([&] { return clock(); });
    bool finished = true;
    const int early = test.Count(3, finished);
    EXPECT_FALSE(finished) << "the clock has not moved, so the test cannot have ended";
    EXPECT_GE(early, 3);
    // The pass under way when the clock moves may be the last: the whole count is the early
    // one or more.
    clock.now = 1001;
    const int whole = test.Count(1 << 30, finished);
    EXPECT_TRUE(finished);
    EXPECT_GE(whole, early);
    EXPECT_EQ(test.Count(1 << 30, finished), whole) << "the test runs once";
}

TEST(FFTSpeedTest, CountsAsThePlainTestOnTheSameClock)
{
    // 70 ms a pass: both end at the 15th pass.
    auto stepping = [] { return [t = 0]() mutable { return t += 70; }; };
    FFTSpeedTest test;
    test.Start(stepping());
    bool finished = false;
    const int count = test.Count(1 << 30, finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(count, CFFTCalc().MeasureSpeed(stepping()));
    EXPECT_EQ(count, 15);
}

TEST(FFTSpeedTest, NotStartedCountsOne)
{
    FFTSpeedTest test;
    bool finished = true;
    EXPECT_EQ(test.Count(10, finished), 1);
    EXPECT_FALSE(finished);
}
