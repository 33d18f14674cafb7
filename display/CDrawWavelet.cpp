/*
 * Turns one block of PCM bytes into the values and ranges that the painting code reads. Analyze
 * fills the float channel buffers, tests for silence, transforms according to DisplayMode and sets
 * the shown ranges last. Spectra replace the samples in the channel buffers and lower DataCount to
 * the bin count, while wavelet coefficients go into the hold buffers and leave the samples in
 * place. Level ranges and averages carry over from block to block, so blocks must arrive in order.
 * A result of 0 from Analyze makes Render raise the stop request.
 */
#include "display/CDrawWavelet.h"

#include <algorithm>
#include <cmath>

#include "transforms/CFFTCalc.h"
#include "transforms/CWaveletFilterBank.h"
#include "display/BinLoops.h"
#include "display/GraphProfile.h"
#include "platform/profile/Profile.h"
#include "appbase/CPexamonAppBase.h"
#include "sound/SampleConversion.h"

namespace {

const char kDrawWavelet[] = "DrawWavelet";
const char kFFTPara[] = "FFTPara";

using graph_profile::GetInt;
using graph_profile::WriteInt;

} // namespace

// The destructor writes back the same keys, so a setting added here needs its counterpart there to
// survive a restart.
CDrawWavelet::CDrawWavelet() : Fft(std::make_unique<CFFTCalc>())
{
    // The levels index the per-level arrays and rows; the settings page allows 1..15.
    StartLevel = std::clamp(GetInt(kDrawWavelet, "StartLevel", 1), 1, kMaxStoredLevel);
    EndLevel = std::clamp(GetInt(kDrawWavelet, "EndLevel", 15), 1, kMaxStoredLevel);
    GraphMethod = GetInt(kDrawWavelet, "GraphMethod", 1);
    Wavelet = GetInt(kDrawWavelet, "Wavelet", 0);
    CommonScaleFlg = GetInt(kDrawWavelet, "CommonScaleFlg", 0);
    dTotalMax = GetStoredDouble(kDrawWavelet, "dTotalMax", 100.0);
    dTotalMin = GetStoredDouble(kDrawWavelet, "dTotalMin", -100.0);
    dWaveletMax = GetStoredDouble(kDrawWavelet, "dWaveletMax", 1000.0);
    dWaveletMin = GetStoredDouble(kDrawWavelet, "dWaveletMin", -1000.0);
    bAutoWaveletScaleFlg = GetInt(kDrawWavelet, "bAutoWaveletScaleFlg", 1);
    WinFunc = GetInt(kFFTPara, "WinFunc", 0);
    // Zero stands for no spectrum seen yet, which SpectrumChain treats as changed data.
    LastBin1[0] = LastBin1[1] = 0.0f;
}

// Defined here, where CFFTCalc is a complete type, because unique_ptr must be able to delete it.
CDrawWavelet::~CDrawWavelet()
{
    WriteInt(kDrawWavelet, "StartLevel", StartLevel);
    WriteInt(kDrawWavelet, "EndLevel", EndLevel);
    WriteInt(kDrawWavelet, "GraphMethod", GraphMethod);
    WriteInt(kDrawWavelet, "Wavelet", Wavelet);
    WriteInt(kDrawWavelet, "CommonScaleFlg", CommonScaleFlg);
    CPexamonAppBase::WriteProfileDouble(kDrawWavelet, "dTotalMax", dTotalMax);
    CPexamonAppBase::WriteProfileDouble(kDrawWavelet, "dTotalMin", dTotalMin);
    CPexamonAppBase::WriteProfileDouble(kDrawWavelet, "dWaveletMax", dWaveletMax);
    CPexamonAppBase::WriteProfileDouble(kDrawWavelet, "dWaveletMin", dWaveletMin);
    WriteInt(kDrawWavelet, "bAutoWaveletScaleFlg", bAutoWaveletScaleFlg);
    WriteInt(kFFTPara, "WinFunc", WinFunc);
}

// Returns 0 when the silence test asks for the recording to end, otherwise 1. A block that yields
// no frames also returns 1 and leaves DataCount and the ranges of the block before.
int CDrawWavelet::Analyze(const uint8_t* data, int length)
{
    // One-channel data has no channel 2 to analyse or test, whatever an earlier block left there;
    // the paint dispatch makes the same choice for such data.
    if (DataFormat.nChannels == 1) {
        Channel1Shown = 1;
        Channel2Shown = 0;
    }
    // The buffers hold the largest window; a longer block is cut to it.
    const int64_t frameBytes = static_cast<int64_t>(DataFormat.nChannels) * (DataFormat.wBitsPerSample / 8);
    int64_t bytes = data ? std::max(length, 0) : 0;
    // Cut in whole frames: 16-bit stereo has 4 bytes a frame, so at most 4 * kBufferFrames bytes
    // pass. The result never exceeds length, so the cast back to int below loses nothing.
    if (frameBytes > 0)
        bytes = std::min<int64_t>(bytes, frameBytes * kBufferFrames);
    const int frames = PcmToFloat(DataFormat, data, static_cast<int>(bytes), ChannelBuf1, ChannelBuf2, 0);
    if (frames <= 0)
        return 1;
    DataCount = frames;

    // Must run before the switch, which overwrites the raw samples this test reads.
    const int result = CheckAutoEnd();
    const bool both = Channel1Shown && Channel2Shown;
    switch (DisplayMode) {
    case 0:
        if (both && n2ChMethod == 2) {
            for (int i = 0; i < DataCount; ++i)
                ChannelBuf1[i] = ChannelBuf1[i] + ChannelBuf2[i];
        } else if (both && n2ChMethod == 3) {
            for (int i = 0; i < DataCount; ++i) {
                ChannelBuf1[i] = ChannelBuf1[i] - ChannelBuf2[i];
                ChannelBuf2[i] = 0.0f;
            }
        }
        break;
    case 1:
    case 3:
    case 4: {
        // SpectrumChain sets DataCount to the bin count, so the sample count is kept apart;
        // otherwise channel 2 would be transformed with channel 1's bin count as its length.
        TransformInput = DataCount;
        // Hold expiry is tested on the first shown channel alone. A second test could reset the
        // hold after channel 1 had already been merged into it.
        const int expiryChannel = Channel1Shown ? 0 : 1;
        if (Channel1Shown)
            SpectrumChain(ChannelBuf1, HoldBuf1, AverageBuf1, 0, expiryChannel);
        if (Channel2Shown)
            SpectrumChain(ChannelBuf2, HoldBuf2, AverageBuf2, 1, expiryChannel);
        UpdateBinRange();
        break;
    }
    case 2:
        // In this mode the hold buffers carry coefficients instead of spectrum peaks.
        HoldBinsInUse(DataCount);
        if (Channel1Shown)
            FilterBank->Transform(ChannelBuf1, DataCount, 1, Wavelet, HoldBuf1);
        if (Channel2Shown)
            FilterBank->Transform(ChannelBuf2, DataCount, 1, Wavelet, HoldBuf2);
        break;
    default:
        break;
    }

    if (DisplayMode == 0 || DisplayMode == 2) {
        if (WaveFitFlg) {
            IndexStart[0] = IndexStart[1] = 0;
            IndexEnd[0] = IndexEnd[1] = DataCount - 1;
        } else {
            // The window ends at the newest sample. With last = 1000, WaveRange 25 and MaxRange
            // 100, w is 250 and the range 750..1000. The value is clamped while still a double,
            // since converting one that does not fit an int is undefined; a non-finite one shows
            // the whole block.
            const int last = DataCount - 1;
            int w = last;
            if (MaxRange != 0) {
                const double shown = std::floor(last * WaveRange / MaxRange + 0.5);
                w = std::isfinite(shown) ? static_cast<int>(std::clamp(shown, -1.0, double(last))) : last;
            }
            // At least two sample steps are shown, unless the block is too short: a single sample
            // gives w = 0.
            w = std::min(std::max(w, 2), last);
            IndexEnd[0] = IndexEnd[1] = last;
            IndexStart[0] = IndexStart[1] = last - w;
        }
    }
    UpdateYRange();
    return result;
}

// Works in place on buffer. Hold and average come after the dB conversion, so both are kept in dB.
void CDrawWavelet::SpectrumChain(float* buffer, float* hold, float* average, int c, int expiryChannel)
{
    const int n = CalcSpectrum(buffer);
    DataCount = BinCount = n;
    HoldBinsInUse(n);
    ToDb(buffer);

    if (HoldFlag) {
        // An unchanged bin 1 is taken as the same spectrum analysed again, which must not expire
        // the hold. HoldAllFlag switches expiry off altogether.
        if (!HoldAllFlag && c == expiryChannel && (LastBin1[c] == 0.0f || LastBin1[c] != buffer[1])) {
            if (HoldStart + HoldTime < HoldClock())
                ResetPeakHold();
        }
        UpdatePeakHold(hold, buffer);
        LastBin1[c] = buffer[1];
    }

    if (bAverage) {
        // The average grows with the blocks: with nNoOfAve 8, block 3 averages over 3, and from
        // block 8 on it stays at 8.
        int m = std::min(nNoOfAve, BlockCount);
        if (m <= 0)   // the history displays count from -1 when their picture starts over
            m = 1;
        // The first spectrum after a restart seeds the average, so older values do not leak in.
        // The flag is per channel because each one seeds its own buffer.
        if (AverageRestart[c]) {
            std::copy(buffer, buffer + n, average);
            AverageRestart[c] = 0;
        } else {
            AverageInto(buffer, average, n, m);
        }
    }
}

// Reads its length from TransformInput, which the caller must set first, and returns the number of
// bins.
int CDrawWavelet::CalcSpectrum(float* buffer)
{
    return Fft->Spectrum(buffer, TransformInput, WinFunc, Zero, 1);
}

int CDrawWavelet::CheckAutoEnd()
{
    if (!RecordingActive || !AutoEnd)
        return 1;
    const double threshold = SilenceThreshold;
    const bool stereo = DataFormat.nChannels == 2;
    for (int i = 0; i < DataCount; ++i) {
        // One sample above the threshold in either channel is enough. The test goes by the data
        // format, so a hidden channel still keeps a stereo recording running.
        if (std::fabs(static_cast<double>(ChannelBuf1[i])) > threshold ||
            (stereo && std::fabs(static_cast<double>(ChannelBuf2[i])) > threshold)) {
            LastLoudTime = SilenceClock();
            break;
        }
    }
    // With AutoEndTime 5, a silence of 5000 clock units goes on and 5001 ends. The product is
    // formed in 64 bits so that a long time cannot overflow.
    const int64_t silent = SilenceClock() - LastLoudTime;
    return silent > static_cast<int64_t>(AutoEndTime) * 1000 ? 0 : 1;
}

void CDrawWavelet::UpdateYRange()
{
    for (int c = 0; c < 2; ++c) {
        // The last value is left out: 1000 values end at index 998 at most. One value gives an end
        // of -1, an empty range for which DrawWaveTrace draws nothing.
        IndexStart[c] = std::max(IndexStart[c], FFTMemFlag != 0 ? 1 : 0);
        if (IndexEnd[c] >= DataCount - 1)
            IndexEnd[c] = DataCount - 2;
    }
    const bool spectrum = DisplayMode == 1 || DisplayMode == 3 || DisplayMode == 4;
    if (AutoFlag == 0 && spectrum) {
        // Fixed scaling empties the running extremes, so automatic scaling starts afresh when it
        // is turned on again.
        RunCount = 0;
        RunMax = -kRangeUnset;
        RunMin = kRangeUnset;
        if (YDSP2 != 0) {
            ShownMax = FFT16Max;
            ShownMin = FFT16Min;
        } else {
            ShownMax = FFT8Max2;
            ShownMin = FFT8Min2;
        }
    } else if (WaveAutoScaleFlg == 0 && DisplayMode == 0) {
        ShownMax = Wave16Max2;
        ShownMin = Wave16Min2;
    } else if (DisplayMode == 2) {
        if (bAutoWaveletScaleFlg == 0) {
            std::fill(LevelMax, LevelMax + kLevels, dWaveletMax);
            std::fill(LevelMin, LevelMin + kLevels, dWaveletMin);
            ShownMax = dTotalMax;
            ShownMin = dTotalMin;
        } else {
            // Zeroed because WaveletExtremes fills in the shown levels alone.
            double signalMax, signalMin, levelMax[kLevels] = {}, levelMin[kLevels] = {};
            WaveletExtremes(signalMax, signalMin, levelMax, levelMin);
            TrackLevelRanges(levelMax, levelMin);
            TrackShownRange(signalMax, signalMin);
        }
    } else if (DisplayMode == 0) {
        double max, min;
        GetWaveRange(max, min);
        TrackShownRange(max, min);
    } else if (spectrum) {
        double max, min;
        GetSpectrumRange(max, min);
        TrackShownRange(max, min);
    }
    // Fixed limits may be stored in reverse order; the painters get them with the minimum first.
    // Equal limits pass through and are widened when drawn.
    if (ShownMin > ShownMax)
        std::swap(ShownMin, ShownMax);
}

void CDrawWavelet::WaveletExtremes(double& signalMax, double& signalMin, double* levelMax, double* levelMin)
{
    // Symmetric about 0 by the larger magnitude, so that a range of negative values alone still
    // runs from +M down to -M.
    auto symmetric = [](double a, double b, double& hi, double& lo) {
        const double m = std::max(std::fabs(a), std::fabs(b));
        hi = m;
        lo = -m;
    };
    const bool shown[2] = {Channel1Shown != 0, Channel2Shown != 0};
    const float* samples[2] = {ChannelBuf1, ChannelBuf2};
    const float* coefficients[2] = {HoldBuf1, HoldBuf2};

    // Extremes of the values from..to of the shown channels; (0, 0) when none are scanned.
    auto extremes = [&](const float* const* buffers, const int* from, const int* to, double& hi, double& lo) {
        // The first value scanned seeds both extremes; starting from 0 would report a maximum of 0
        // for values that are all negative.
        bool any = false;
        float a = 0.0f, b = 0.0f;
        for (int c = 0; c < 2; ++c) {
            if (!shown[c])
                continue;
            const int s = std::max(from[c], 0);
            const int e = std::min(to[c], kBufferFrames - 1);
            for (int i = s; i <= e; ++i) {
                const float v = buffers[c][i];
                if (!any) {
                    a = b = v;
                    any = true;
                }
                a = std::max(a, v);
                b = std::min(b, v);
            }
        }
        hi = a;
        lo = b;
    };

    // Over the values the rows draw, so that the ranges fit what is on the screen.
    double span;
    const int lastSample = LastShownIndex(DataCount, span);
    const int sampleFrom[2] = {0, 0};
    const int sampleTo[2] = {lastSample, lastSample};
    double a, b;
    extremes(samples, sampleFrom, sampleTo, a, b);
    symmetric(a, b, signalMax, signalMin);

    int first, last;
    ShownLevels(first, last);
    double common = 0.0, commonLow = 0.0;
    bool anyLevel = false;
    for (int level = first; level <= last; ++level) {
        // The shift gives both the start and the count of a level's coefficients: with 1024
        // samples, level 3 has 128 values at 128..255. A shown index of -1 puts the end before the
        // start, so nothing is scanned.
        const int offset = DataCount >> level;
        const int shown = LastShownIndex(offset, span);
        const int from[2] = {offset, offset};
        const int to[2] = {offset + shown, offset + shown};
        double hi, lo;
        extremes(coefficients, from, to, hi, lo);
        levelMax[level - 1] = hi;
        levelMin[level - 1] = lo;
        if (!anyLevel) {
            common = hi;
            commonLow = lo;
            anyLevel = true;
        }
        common = std::max(common, hi);
        commonLow = std::min(commonLow, lo);
    }
    if (CommonScaleFlg == 1) {
        // Levels spanning -3..2 and -1..7 both get -7..7.
        common = std::max(std::fabs(common), std::fabs(commonLow));
        for (int level = first; level <= last; ++level) {
            levelMax[level - 1] = common;
            levelMin[level - 1] = -common;
        }
    } else {
        // The lambda takes its inputs by value, so the same elements can serve as input and
        // output.
        for (int level = first; level <= last; ++level)
            symmetric(levelMax[level - 1], levelMin[level - 1], levelMax[level - 1], levelMin[level - 1]);
    }
}

// A range widens at once but narrows only after a run of blocks that stayed inside it, which keeps
// the scale from jumping with every block.
void CDrawWavelet::TrackLevelRanges(const double* levelMax, const double* levelMin)
{
    int first, last;
    ShownLevels(first, last);
    const int hold = RangeHoldBlocks();
    for (int level = first; level <= last; ++level) {
        const int k = level - 1;
        const double hi = levelMax[k], lo = levelMin[k];
        auto restart = [&] {
            // Zero is a valid start because the level ranges passed in are symmetric about 0.
            LevelRunMax[k] = 0.0;
            LevelRunMin[k] = 0.0;
            LevelRunCount[k] = 0;
        };
        LevelRunMax[k] = std::max(LevelRunMax[k], hi);
        LevelRunMin[k] = std::min(LevelRunMin[k], lo);
        if (hi > LevelMax[k]) {
            LevelMax[k] = hi;
            restart();
        }
        if (lo < LevelMin[k]) {
            LevelMin[k] = lo;
            restart();
        }
        // With hold = 3, the restarting block leaves the count at 1 and the fourth block after it
        // finds 4. The range then shrinks to the extremes of those four blocks.
        if (hold < LevelRunCount[k]) {
            LevelMax[k] = LevelRunMax[k];
            LevelMin[k] = LevelRunMin[k];
            restart();
        }
        ++LevelRunCount[k];
    }
}
