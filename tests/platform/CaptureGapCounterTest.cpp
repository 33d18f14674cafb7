// What a capture stream's server dropped, from its answers on how much it captured: 1000 frames
// a second of one byte, so bytes and milliseconds read alike; a gap counts beyond 100 ms.
#include <gtest/gtest.h>
#include <vector>

#include "platform/wave/CaptureGapCounter.h"

namespace {

struct Answer {
    uint64_t atMs;
    int64_t captured;
};

struct Case {
    const char* name;
    std::vector<Answer> answers;
    uint64_t lost;
};

uint64_t Lost(const std::vector<Answer>& answers)
{
    platform::CaptureGapCounter gaps(1000, 1, 100000);
    uint64_t lost = 0;
    for (const Answer& a : answers)
        lost += gaps.Answer(a.atMs * 1000, a.captured);
    return lost;
}

std::vector<Answer> Steady(uint64_t fromMs, int64_t captured, int count, uint64_t stepMs, int64_t stepBytes)
{
    std::vector<Answer> out;
    for (int i = 0; i < count; ++i)
        out.push_back({fromMs + i * stepMs, captured + i * stepBytes});
    return out;
}

TEST(CaptureGaps, WhatTheServerDroppedIsCountedOnceAndItsUnevennessNever)
{
    std::vector<Answer> slowCard = Steady(0, 0, 400, 250, 248);   // a card 0.8% slower than our clock
    std::vector<Answer> jitter;
    for (int i = 0; i < 40; ++i)
        jitter.push_back({static_cast<uint64_t>(i * 250), i * 250 + (i % 2 ? 40 : -40)});
    const Case cases[] = {
        {"steady", Steady(0, 0, 20, 250, 250), 0},
        {"a slow card's clock does not add up", slowCard, 0},
        {"answers late and early by 40 ms", jitter, 0},
        {"a gap between two answers", {{0, 0}, {250, 250}, {5500, 500}, {5750, 750}}, 5000},
        // The process stopped just after an answer: the interval before the leap holds the
        // beginning of the gap, less than the server's unevenness on its own.
        {"a gap that began before the answer in between", {{0, 0}, {250, 250}, {5500, 5442}, {5750, 822}, {6000, 1072}},
         4928},
        {"two gaps in a row, each counted once", {{0, 0}, {250, 250}, {1000, 500}, {1500, 700}, {1750, 950}}, 800},
        {"one answer ahead of the sound by 30 s", {{0, 0}, {250, 250}, {500, 30500}, {750, 750}, {1000, 1000}}, 0},
        {"a gap after an answer that came early", {{0, 0}, {250, 290}, {2500, 500}}, 2000},
        {"a gap followed by an early answer", {{0, 0}, {250, 250}, {2250, 250}, {2400, 400}}, 2000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lost(c.answers), c.lost) << c.name;
}

TEST(CaptureGaps, AStreamThatStoodStillStartsAfresh)
{
    platform::CaptureGapCounter gaps(1000, 4, 100000);
    EXPECT_EQ(gaps.Answer(0, 0), 0u);
    EXPECT_EQ(gaps.Answer(250000, 1000), 0u);
    gaps.Forget();   // corked for 10 s
    EXPECT_EQ(gaps.Answer(10250000, 1000), 0u);
    EXPECT_EQ(gaps.Answer(10500000, 2000), 0u);
    // Whole frames only: 1.5 s short of 4-byte frames, from a count that is not a frame's multiple.
    EXPECT_EQ(gaps.Answer(12250000, 3002), 5996u);
}

} // namespace
