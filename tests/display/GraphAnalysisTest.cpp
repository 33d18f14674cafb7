// The per-block analysis on synthetic blocks: levels against the dB reference, peak hold and its
// expiry, the running average, peaks, the silence stop, the shown ranges.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/SharedGraphSuite.h"

#include "display/CDraw3DWave.h"
#include "platform/profile/Profile.h"
#include "sound/Levels.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A cosine of amplitude a (percent of full scale) at exact bin k of an n-frame block.
struct Tone {
    double amplitude;
    int bin;
};

// 16-bit PCM, one or two channels, each a sum of tones.
std::vector<uint8_t> Pcm16(int frames, const std::vector<Tone>& ch1, const std::vector<Tone>& ch2, int channels = 2)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(frames) * 2 * channels);
    auto sample = [&](const std::vector<Tone>& tones, int i) {
        double v = 0;
        for (const Tone& t : tones)
            v += t.amplitude * std::cos(2 * kPi * t.bin * i / frames);
        const long s = std::lround(v * 327.68);
        return static_cast<int16_t>(std::clamp<long>(s, -32768, 32767));
    };
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const int16_t s = sample(c == 0 ? ch1 : ch2, i);
            bytes.push_back(static_cast<uint8_t>(s & 0xFF));
            bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
        }
    }
    return bytes;
}

int64_t g_seconds = 0;
int64_t g_ms = 0;
int64_t FakeSeconds() { return g_seconds; }
int64_t FakeMs() { return g_ms; }

class GraphAnalysis : public testsupport::SharedGraphSuite {
protected:
    void SetUp() override
    {
        // A fresh start of an activity, as the sound commands make it.
        g = graph;
        DbReference = 1.0;
        g->HoldClock = &FakeSeconds;
        g->SilenceClock = &FakeMs;
        g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
        g->DisplayMode = 1;
        g->Channel1Shown = g->Channel2Shown = 1;
        g->WinFunc = 4;   // rectangle: an exact-bin cosine of amplitude A shows as A
        g->Zero = 0;
        g->YDSP2 = 1;
        g->FFTMemFlag = 0;
        g->HoldFlag = 0;
        g->HoldAllFlag = 0;
        g->HoldTime = 10;
        g->bAverage = 0;
        g->nNoOfAve = 4;
        g->AutoFlag = 1;
        g->WaveAutoScaleFlg = 1;
        g->WaveFitFlg = 1;
        g->MaxRange = 93;
        g->WaveRange = 93;
        g->n2ChMethod = 0;
        g->RecordingActive = 0;
        g->AutoEnd = 0;
        g->FreqLeftMin = g->FreqRightMin = 1;
        g->FreqLeftMax = g->FreqRightMax = 22050;
        g->BlockCount = 0;
        g->AverageRestart[0] = g->AverageRestart[1] = 1;
        g->ShownMax = g->RunMax = -1e20;
        g->ShownMin = g->RunMin = 1e20;
        g->RunCount = 0;
        g->RangeRefresh = 0;
        g_seconds = 1000;
        g->ResetPeakHold();
        g->LastBin1[0] = g->LastBin1[1] = 0.0f;
    }
    int Analyze(const std::vector<uint8_t>& block) { return g->Analyze(block.data(), static_cast<int>(block.size())); }

    CDraw3DWave* g = nullptr;
};


} // namespace

TEST_F(GraphAnalysis, ExactBinToneLevelAgainstTheDbReference)
{
    struct Case {
        double reference;
        double level1, level2;   // dB of 50 % and 5 %
    };
    const Case cases[] = {{1.0, 33.9794, 13.9794}, {0.5, 40.0000, 20.0000}, {0.0, 33.9794, 13.9794}};
    const auto block = Pcm16(4096, {{50.0, 100}}, {{5.0, 200}});
    for (const Case& c : cases) {
        DbReference = c.reference;
        ASSERT_EQ(Analyze(block), 1);
        EXPECT_EQ(g->DataCount, 2048);
        EXPECT_EQ(g->BinCount, 2048);
        EXPECT_NEAR(g->ChannelBuf1[100], c.level1, 0.01) << "reference " << c.reference;
        EXPECT_NEAR(g->ChannelBuf2[200], c.level2, 0.01) << "reference " << c.reference;
        EXPECT_LT(g->ChannelBuf1[333], c.level1 - 60);
    }
    // On the linear axis the magnitude itself.
    DbReference = 1.0;
    g->YDSP2 = 0;
    Analyze(block);
    EXPECT_NEAR(g->ChannelBuf1[100], 50.0, 0.01);
    EXPECT_NEAR(g->ChannelBuf2[200], 5.0, 0.01);
}

TEST_F(GraphAnalysis, PeakHoldKeepsTheHighestAndExpiresOnANewBlockOnly)
{
    g->HoldFlag = 1;
    // Bin 1 carries a small tone of its own, so that each block differs there.
    auto block = [](double level, double marker) { return Pcm16(4096, {{level, 100}, {marker, 1}}, {{level, 100}, {marker, 1}}); };
    const auto loud = block(50.0, 1.0);
    const auto quiet = block(5.0, 1.1);
    const auto quiet2 = block(6.0, 1.2);

    Analyze(loud);
    EXPECT_NEAR(g->HoldBuf1[100], 33.98, 0.01);
    g_seconds = 1005;
    Analyze(quiet);
    EXPECT_NEAR(g->ChannelBuf1[100], 13.98, 0.01);
    EXPECT_NEAR(g->HoldBuf1[100], 33.98, 0.01) << "the hold keeps the loud block";
    EXPECT_NEAR(g->HoldBuf2[100], 33.98, 0.01);

    g_seconds = 1011;   // older than HoldTime
    Analyze(quiet);
    EXPECT_NEAR(g->HoldBuf1[100], 33.98, 0.01) << "the same block drawn again does not age the hold";
    Analyze(quiet2);
    EXPECT_NEAR(g->HoldBuf1[100], 15.56, 0.01) << "a new block after the hold time resets it";
    EXPECT_NEAR(g->HoldBuf2[100], 15.56, 0.01);
    EXPECT_EQ(g->HoldStart, 1011);

    // Without expiry the hold stays however old it is.
    g->HoldAllFlag = 1;
    Analyze(loud);
    g_seconds = 5000;
    Analyze(quiet);
    EXPECT_NEAR(g->HoldBuf1[100], 33.98, 0.01);

    // With only channel 2 shown, channel 2 makes the expiry test.
    g->HoldAllFlag = 0;
    g->Channel1Shown = 0;
    Analyze(quiet2);
    EXPECT_NEAR(g->HoldBuf2[100], 15.56, 0.01);
    EXPECT_EQ(g->HoldStart, 5000);

    // Beyond the bins of the blocks so far the reset floor stands: a longer block is held as it is
    // there, its quiet bins below 0 dB included.
    Analyze(Pcm16(8192, {{6.0, 100}, {1.3, 1}}, {{6.0, 100}, {1.3, 1}}));
    ASSERT_LT(g->ChannelBuf2[3000], 0.0f);
    EXPECT_EQ(g->HoldBuf2[3000], g->ChannelBuf2[3000]);
    EXPECT_EQ(g->HoldBuf2[4095], g->ChannelBuf2[4095]);
}

TEST_F(GraphAnalysis, RunningAverageOverASequence)
{
    g->bAverage = 1;
    g->YDSP2 = 0;
    const double levels[] = {10, 20, 30, 40, 50};
    const double shown[] = {10, 15, 20, 25, 31.25};   // then (3 x previous + new) / 4
    for (int only : {0, 1, 2}) {   // both channels, channel 1 only, channel 2 only
        SetUp();
        g->bAverage = 1;
        g->YDSP2 = 0;
        g->Channel1Shown = only != 2;
        g->Channel2Shown = only != 1;
        for (int j = 0; j < 5; ++j) {
            g->BlockCount = j + 1;   // as each draw counts it
            Analyze(Pcm16(4096, {{levels[j], 100}}, {{levels[j], 100}}));
            if (g->Channel1Shown) {
                EXPECT_NEAR(g->ChannelBuf1[100], shown[j], 0.01) << "block " << j + 1 << " shown " << only;
            }
            if (g->Channel2Shown) {
                EXPECT_NEAR(g->ChannelBuf2[100], shown[j], 0.01) << "block " << j + 1 << " shown " << only;
            }
        }
        EXPECT_EQ(g->AverageRestart[0], only == 2 ? 1 : 0);
        EXPECT_EQ(g->AverageRestart[1], only == 1 ? 1 : 0);
    }

    // The history displays count blocks from -1 when their picture starts over: treated as a fresh average.
    SetUp();
    g->bAverage = 1;
    g->YDSP2 = 0;
    g->AverageRestart[0] = g->AverageRestart[1] = 0;
    g->BlockCount = -1;
    Analyze(Pcm16(4096, {{10, 100}}, {{10, 100}}));
    EXPECT_NEAR(g->ChannelBuf1[100], 10.0, 0.01);
}

TEST_F(GraphAnalysis, PeaksOfAKnownSpectrum)
{
    g->YDSP2 = 0;
    g->IndexStart[0] = 1;
    g->IndexEnd[0] = 1000;
    std::fill(g->ChannelBuf1, g->ChannelBuf1 + 1100, 0.0f);
    const PeakPair spikes[] = {{50, 10.0f}, {120, 30.0f}, {300, 20.0f}, {400, 5.0f}, {600, 2.0f}};
    for (const PeakPair& p : spikes) {
        g->ChannelBuf1[p.bin] = p.level;
        g->ChannelBuf1[p.bin - 1] = g->ChannelBuf1[p.bin + 1] = p.level / 2;
    }
    PeakPair out[10];
    ASSERT_EQ(g->FindPeaks(10, out, g->ChannelBuf1, 0), 4) << "2 is below a tenth of the range";
    const int order[] = {120, 300, 50, 400};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i].bin, order[i]);
    EXPECT_EQ(out[0].level, 30.0f);
    ASSERT_EQ(g->FindPeaks(2, out, g->ChannelBuf1, 0), 2);
    EXPECT_EQ(out[1].bin, 300);

    // 150 clear peaks, a third of them tall: the threshold doubles until only the tall ones count.
    std::fill(g->ChannelBuf1, g->ChannelBuf1 + 1100, 0.0f);
    for (int k = 0; k < 150; ++k)
        g->ChannelBuf1[5 + 6 * k] = k % 3 == 0 ? 100.0f : 30.0f;
    PeakPair many[100];
    const int n = g->FindPeaks(100, many, g->ChannelBuf1, 0);
    EXPECT_EQ(n, 50);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(many[i].level, 100.0f);

    // A flat spectrum and one of no numbers end at once.
    std::fill(g->ChannelBuf1, g->ChannelBuf1 + 1100, 7.0f);
    EXPECT_EQ(g->FindPeaks(10, out, g->ChannelBuf1, 0), 0);
    std::fill(g->ChannelBuf1, g->ChannelBuf1 + 1100, std::nanf(""));
    EXPECT_EQ(g->FindPeaks(10, out, g->ChannelBuf1, 0), 0);

    PeakPair pairs[] = {{1, 3.0f}, {2, 9.0f}, {3, 1.0f}, {4, 9.5f}, {5, 3.0f}};
    CDrawWave::SortPeaks(pairs, 5);
    const float sorted[] = {9.5f, 9.0f, 3.0f, 3.0f, 1.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pairs[i].level, sorted[i]);
}

TEST_F(GraphAnalysis, SilenceStopsARecordingOnAMonotonicClock)
{
    g->DisplayMode = 0;
    g->RecordingActive = 1;
    g->AutoEnd = 1;
    g->AutoEndTime = 10;
    g->AutoEndLevel = -60;
    g_ms = 0;
    g->StartSilenceWatch();
    EXPECT_EQ(g->RecordingActive, 1);
    EXPECT_FLOAT_EQ(g->SilenceThreshold, 0.1f);
    const auto silent = Pcm16(4096, {}, {});
    const auto loud = Pcm16(4096, {{1.0, 10}}, {});
    const auto loudRight = Pcm16(4096, {}, {{1.0, 10}});

    struct Step {
        int64_t ms;
        const std::vector<uint8_t>* block;
        int result;
    };
    const Step steps[] = {
        {5000, &silent, 1}, {10000, &silent, 1}, {10001, &silent, 0},
        {10500, &silent, 0},   // not latched: every silent block asks again
        {12000, &loud, 1},  {22000, &silent, 1}, {22001, &silent, 0},
        {30000, &loudRight, 1}, {40001, &silent, 0},
    };
    for (const Step& s : steps) {
        g_ms = s.ms;
        EXPECT_EQ(Analyze(*s.block), s.result) << "at " << s.ms << " ms";
    }

    // Mono data never counts what an earlier stereo block left in channel 2.
    g_ms = 50000;
    EXPECT_EQ(Analyze(loudRight), 1);
    g->DataFormat = platform::MakePcmFormat(44100, 16, 1);
    g_ms = 60001;
    EXPECT_EQ(Analyze(Pcm16(4096, {}, {}, 1)), 0);
    EXPECT_EQ(g->Channel2Shown, 0);

    // Not recording, or auto-stop off: never a stop.
    g->RecordingActive = 0;
    EXPECT_EQ(Analyze(Pcm16(4096, {}, {}, 1)), 1);
    g->RecordingActive = 1;
    g->AutoEnd = 0;
    EXPECT_EQ(Analyze(Pcm16(4096, {}, {}, 1)), 1);
}

TEST_F(GraphAnalysis, WaveformSumDifferenceAndShownRange)
{
    g->DisplayMode = 0;
    const auto block = Pcm16(4096, {{30.0, 8}}, {{10.0, 8}});
    g->n2ChMethod = 3;
    Analyze(block);
    EXPECT_NEAR(g->ChannelBuf1[0], 20.0, 0.01);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(g->ChannelBuf2[i], 0.0f) << i;
    EXPECT_NEAR(g->ShownMax, 20.0, 0.01) << "the automatic range of the difference and the zeros";
    EXPECT_NEAR(g->ShownMin, -20.0, 0.01);

    g->n2ChMethod = 2;
    Analyze(block);
    EXPECT_NEAR(g->ChannelBuf1[0], 40.0, 0.01);
    EXPECT_NEAR(g->ChannelBuf2[0], 10.0, 0.01);

    // The fixed range.
    g->WaveAutoScaleFlg = 0;
    g->Wave16Max2 = 70;
    g->Wave16Min2 = -30;
    Analyze(block);
    EXPECT_EQ(g->ShownMax, 70.0);
    EXPECT_EQ(g->ShownMin, -30.0);

    // The newest WaveRange ms of the window.
    g->WaveFitFlg = 0;
    g->WaveRange = 10;
    g->MaxRange = 93;
    Analyze(block);
    EXPECT_EQ(g->IndexStart[0], 3655);
    EXPECT_EQ(g->IndexEnd[0], 4094);
    EXPECT_EQ(g->IndexStart[1], 3655);
    g->MaxRange = 0;
    Analyze(block);
    EXPECT_EQ(g->IndexStart[0], 0);

    g->WaveFitFlg = 1;
    g->FFTMemFlag = 1;
    Analyze(block);
    EXPECT_EQ(g->IndexStart[0], 1) << "a non-linear frequency axis raises the waveform start too";
    EXPECT_EQ(g->IndexEnd[0], 4094);
}

TEST_F(GraphAnalysis, BinRangesFromTheFrequencyLimits)
{
    g->BinCount = 2048;
    g->DataFormat.nSamplesPerSec = 44100;
    struct Case {
        int axis;
        int lo, hi;
        int start, end;
    };
    const Case cases[] = {
        {0, 1000, 1000, 1, 2047},   // equal limits: every bin but 0
        {0, 0, 1000, 0, 93},        {2, 0, 1000, 1, 93},
        {0, 5000, 100, 9, 464},     // reversed limits are swapped
        {0, 30000, 96000, 1, 2047}, // both beyond Nyquist collapse to one bin
    };
    for (const Case& c : cases) {
        g->FFTMemFlag = c.axis;
        g->FreqLeftMin = c.lo;
        g->FreqLeftMax = c.hi;
        g->UpdateBinRange();
        EXPECT_EQ(g->IndexStart[0], c.start) << c.lo << " .. " << c.hi;
        EXPECT_EQ(g->IndexEnd[0], c.end) << c.lo << " .. " << c.hi;
    }
    EXPECT_EQ(g->FreqLeftMin, 30000);
}

TEST_F(GraphAnalysis, BlocksThatCannotBeAnalysedLeaveThePreviousResults)
{
    const auto block = Pcm16(4096, {{50.0, 100}}, {{5.0, 200}});
    Analyze(block);
    const float before = g->ChannelBuf1[100];
    WAVEFORMATEX wide = platform::MakePcmFormat(44100, 32, 2);
    g->DataFormat = wide;
    EXPECT_EQ(Analyze(block), 1);
    EXPECT_EQ(g->DataCount, 2048);
    EXPECT_EQ(g->ChannelBuf1[100], before);
    g->DataFormat = platform::MakePcmFormat(44100, 16, 2);
    EXPECT_EQ(g->Analyze(nullptr, 100), 1);
    EXPECT_EQ(g->Analyze(block.data(), -5), 1);
    EXPECT_EQ(g->ChannelBuf1[100], before);

    // A spectrum of a length that is no power of two has no bins; nothing is read outside the block.
    const auto odd = Pcm16(1000, {{50.0, 10}}, {{5.0, 20}});
    EXPECT_EQ(Analyze(odd), 1);
    EXPECT_EQ(g->BinCount, 0);
    EXPECT_LT(g->IndexEnd[0], g->IndexStart[0]);
    EXPECT_EQ(Analyze(block), 1);
    EXPECT_EQ(g->BinCount, 2048) << "the next whole block has its bins again";

    // A block longer than the largest window is cut to it.
    g->DisplayMode = 0;
    g->DataFormat = platform::MakePcmFormat(44100, 8, 1);
    std::vector<uint8_t> huge(CDrawWave::kBufferFrames + 5000, 128);
    EXPECT_EQ(Analyze(huge), 1);
    EXPECT_EQ(g->DataCount, CDrawWave::kBufferFrames);
}

TEST_F(GraphAnalysis, WaveletRanges)
{
    g->DisplayMode = 2;
    g->Wavelet = 10;   // Daubechies20: little leakage between levels
    g->StartLevel = 1;
    g->EndLevel = 15;
    g->bAutoWaveletScaleFlg = 0;
    const auto block = Pcm16(4096, {{40.0, 1800}}, {{40.0, 1800}});
    Analyze(block);
    for (int k = 0; k < CDrawWavelet::kLevels; ++k) {
        EXPECT_EQ(g->LevelMax[k], g->dWaveletMax);
        EXPECT_EQ(g->LevelMin[k], g->dWaveletMin);
    }
    EXPECT_EQ(g->ShownMax, g->dTotalMax);

    // Automatic: a tone near the Nyquist frequency lives in the finest level.
    g->bAutoWaveletScaleFlg = 1;
    g->ShownMax = g->RunMax = -1e20;
    g->ShownMin = g->RunMin = 1e20;
    g->CommonScaleFlg = 0;
    std::fill(g->LevelMax, g->LevelMax + CDrawWavelet::kLevels, -1e20);
    std::fill(g->LevelMin, g->LevelMin + CDrawWavelet::kLevels, 1e20);
    std::fill(g->LevelRunMax, g->LevelRunMax + CDrawWavelet::kLevels, -1e20);
    std::fill(g->LevelRunMin, g->LevelRunMin + CDrawWavelet::kLevels, 1e20);
    Analyze(block);
    EXPECT_GT(g->LevelMax[0], 10.0);
    EXPECT_EQ(g->LevelMin[0], -g->LevelMax[0]) << "symmetric";
    EXPECT_LT(g->LevelMax[3], g->LevelMax[0] / 10);
    EXPECT_NEAR(g->ShownMax, 40.0, 0.1);
    EXPECT_NEAR(g->ShownMin, -40.0, 0.1);
    g->CommonScaleFlg = 1;
    Analyze(block);
    EXPECT_EQ(g->LevelMax[3], g->LevelMax[0]) << "one scale for all levels";
}

TEST_F(GraphAnalysis, SpectrumLevelsFollowTheDbRule)
{
    // Specials among them, and runs of plain magnitudes long enough for every lane width.
    std::vector<float> values = {0.0f, 1.0f, 0.001f, -10.0f, 50.0f, 1e-45f, 3e38f, 12345.678f, -0.5f, 7e-20f};
    uint32_t seed = 7;
    for (int i = 0; i < 1004; ++i) {
        seed = seed * 1664525u + 1013904223u;
        values.push_back(std::ldexp(1.0f + (seed >> 9) * 0x1p-23f, static_cast<int>(seed % 200) - 100));
    }
    const int n = static_cast<int>(values.size());
    for (double reference : {1.0, 0.5, 0.0, 1e-6, 1e4}) {
        DbReference = reference;
        std::copy(values.begin(), values.end(), g->ChannelBuf1);
        g->DataCount = n;
        g->YDSP2 = 1;
        g->ToDb(g->ChannelBuf1);
        for (int i = 0; i < n; ++i) {
            // Single precision of the level of the value and of the reference's level.
            const double expected = LinearToDb(values[i], 16);
            const double referenceDb = reference > 0 ? 20 * std::log10(reference) : 0.0;
            EXPECT_NEAR(g->ChannelBuf1[i], expected, 1e-6 * (std::fabs(expected) + std::fabs(referenceDb)) + 1e-5)
                << values[i] << " against " << reference;
        }
    }
    DbReference = 1.0;
    std::copy(values.begin(), values.end(), g->ChannelBuf1);
    g->YDSP2 = 0;
    g->ToDb(g->ChannelBuf1);
    EXPECT_EQ(g->ChannelBuf1[3], -10.0f) << "linear levels stay as they are";
}

TEST_F(GraphAnalysis, TheLargestWindowWithPaddingStaysInsideTheBuffers)
{
    const auto block = Pcm16(CDrawWave::kBufferFrames, {{50.0, 4096}}, {{5.0, 8192}});
    for (int zero : {0, 1, 2}) {
        g->Zero = zero;
        g->HoldFlag = 1;
        g->bAverage = 1;
        EXPECT_EQ(Analyze(block), 1);
        EXPECT_EQ(g->BinCount, CDrawWave::kBufferFrames / 2) << "padding never goes beyond the buffers";
    }
}

TEST_F(GraphAnalysis, AutomaticSpectrumRangeOverASequenceOfBlocks)
{
    // 4096 frames at 44100 Hz: 2048 bins, so the range holds for 2000 / (1 x 92) = 21 blocks.
    g->AutoFlag = 1;
    g->YDSP2 = 0;
    const auto loud = Pcm16(4096, {{50.0, 100}}, {{50.0, 100}});
    const auto quiet = Pcm16(4096, {{5.0, 100}}, {{5.0, 100}});
    Analyze(loud);
    EXPECT_NEAR(g->ShownMax, 50.0, 0.01);
    EXPECT_EQ(g->ShownMin, 0.0) << "a linear level axis starts at 0";
    int narrowedAt = 0;
    for (int block = 1; block <= 30 && !narrowedAt; ++block) {
        Analyze(quiet);
        if (g->ShownMax < 49.0)
            narrowedAt = block;
    }
    EXPECT_EQ(narrowedAt, 22);
    EXPECT_NEAR(g->ShownMax, 5.0, 0.01);
    Analyze(loud);
    EXPECT_NEAR(g->ShownMax, 50.0, 0.01) << "a louder block widens at once";

    // The fixed dB range ends any tracking.
    g->AutoFlag = 0;
    g->YDSP2 = 1;
    Analyze(loud);
    EXPECT_EQ(g->ShownMax, g->FFT16Max);
    EXPECT_EQ(g->ShownMin, g->FFT16Min);
    EXPECT_EQ(g->RunCount, 0);
}
