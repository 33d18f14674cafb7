/*
 * Holds the settings, sample buffers and small calculations that the graph displays work from. The
 * constructor allocates the buffers, fills the band tables and loads the profile; the destructor
 * writes the profile back. LoadSettings ends in UpdateBinRange, which turns the frequency limits
 * into bin limits, and FindPeaks searches only between those. The peak-hold methods share two
 * buffers, a count of the bins filled so far and the value that bins taken into use later start
 * with.
 */
#include "display/CDrawWave.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "transforms/CWaveletFilterBank.h"
#include "display/BinLoops.h"
#include "display/GraphProfile.h"
#include "platform/profile/Profile.h"
#include "appbase/CPexamonAppBase.h"
#include "sound/Levels.h"
#include "sound/OctaveBands.h"

namespace {

const char kParam[] = "Param";
const char kFFTPara[] = "FFTPara";
const char kParam3[] = "Param3";
const char kParameter[] = "Parameter";
const char kMemFont[] = "MemFont";

using graph_profile::GetInt;
using graph_profile::WriteInt;

// Stored values that select a table or size an array are kept inside what those can hold,
// whatever the profile says. The others are kept as stored: their users give every other value
// a meaning of its own (no zero padding, no legend, an average over at least one block).
int Clamped(int value, int lo, int hi)
{
    return std::clamp(value, lo, hi);
}

} // namespace

CDrawWave::CDrawWave()
    : FilterBank(std::make_unique<CWaveletFilterBank>())
{
    DataFormat = platform::MakePcmFormat(44100, 16, 2);
    AllocateBuffers();
    OctaveBands.Count = MakeOctaveBands(OctaveBands.Centre, OctaveBands.Lower, OctaveBands.Upper);
    ThirdOctaveBands.Count =
        MakeThirdOctaveBands(ThirdOctaveBands.Centre, ThirdOctaveBands.Lower, ThirdOctaveBands.Upper);
    TwelfthOctaveBands.Count = MakeTwelfthOctaveBands(TwelfthOctaveBands.Centre, TwelfthOctaveBands.Lower,
                                                      TwelfthOctaveBands.Upper);
    LoadSettings();
}

CDrawWave::~CDrawWave()
{
    // The settings do not live in the buffers, so they can still be written after these are freed.
    // Each object saves when it is destroyed, so with several of them the last one destroyed
    // decides what the profile holds.
    FreeBuffers();
    SaveSettings();
}

void CDrawWave::AllocateBuffers()
{
    // Made once for the largest window; nothing ever resizes them, so no block allocates.
    float** buffers[] = {&ChannelBuf1, &ChannelBuf2, &HoldBuf1, &HoldBuf2, &AverageBuf1, &AverageBuf2};
    try {
        for (float** b : buffers)
            *b = new float[kBufferFrames];
    } catch (...) {
        // The constructor calls this method, and a constructor that throws gets no destructor
        // call, so the buffers already made have to be freed here. FreeBuffers deletes all six,
        // which relies on the pointers not yet reached being null.
        FreeBuffers();
        throw;
    }
}

void CDrawWave::FreeBuffers()
{
    float** buffers[] = {&ChannelBuf1, &ChannelBuf2, &HoldBuf1, &HoldBuf2, &AverageBuf1, &AverageBuf2};
    for (float** b : buffers) {
        // Deleting null does nothing and each pointer is cleared afterwards, so a second call is
        // harmless. HoldBinsInUse and FillHold test for that null before they write.
        delete[] *b;
        *b = nullptr;
    }
}

void CDrawWave::LoadSettings()
{
    CPexamonAppBase::GetProfileFont(ScaleFont, kMemFont);
    FFTMemFlag = Clamped(GetInt(kParam, "FFTMemFlag", 0), 0, 4);
    YDSP2 = GetInt(kParam, "YDSP2", 1);
    FreqLeftMin = GetInt(kParam, "FreqLeftMin", 1);
    FreqLeftMax = GetInt(kParam, "FreqLeftMax", 22050);
    FreqRightMin = GetInt(kParam, "FreqRightMin", 1);
    FreqRightMax = GetInt(kParam, "FreqRightMax", 22050);
    ChannelMode = GetInt(kParam, "ChannelMode", 0);
    LoadDbConst();
    AutoFlag = GetInt(kParam, "AutoFlag", 0);
    FFT16Min = GetStoredDouble(kParam, "FFT16Min", -100.0);
    FFT16Max = GetStoredDouble(kParam, "FFT16Max", 0.0);
    // The 8-bit-named limits are raised to 0 when the profile holds a negative value; the pair
    // above may be negative and is only checked for being finite.
    FFT8Min2 = std::max(0.0, GetStoredDouble(kParam, "FFT8Min2", 0.0));
    FFT8Max2 = std::max(0.0, GetStoredDouble(kParam, "FFT8Max2", 1.0));
    Wave16Min2 = GetInt(kParam, "Wave16Min2", -100);
    Wave16Max2 = GetInt(kParam, "Wave16Max2", 100);
    Spector = Clamped(GetInt(kParam, "Spector", 0), 0, 3);
    WaveAutoScaleFlg = GetInt(kParam, "WaveAutoScaleFlg", 0);
    n2ChMethod = GetInt(kParam, "2ChMethod", 0);
    HoldFlag = GetInt(kParam, "HoldFlag", 1);
    OverlayFlg = GetInt(kParam, "OverlayFlg", 0);
    HoldAllFlag = GetInt(kParam, "HoldAllFlag", 0);
    HoldTime = GetInt(kParam, "HoldTime", 10);
    MaxRange = GetInt(kParam, "MaxRange", 93);
    // The history displays keep per-line state sized by these counts.
    n3DSpecTime = Clamped(GetInt(kParam, "3DSpecTime", 100), 50, 1000);
    n3DFreqTime2 = Clamped(GetInt(kParam, "3DFreqTime2", 100), 50, 1000);
    n3DMapTime = Clamped(GetInt(kParam, "3DMapTime", 100), 50, 1000);
    n3DOctTime = Clamped(GetInt(kParam, "3DOctTime", 100), 50, 1000);
    n3DColorFlag2 = GetInt(kParam, "3DColorFlag2", 0);
    n3DDirection = GetInt(kParam, "3DDirection", 1);
    Zero = GetInt(kFFTPara, "Zero", 0);
    bPeakFindFlg = GetInt(kParam, "bPeakFindFlg", 0);
    nNoOfPeak = GetInt(kParam, "nNoOfPeak", 4);
    bAverage = GetInt(kParam, "bAverage", 0);
    nNoOfAve = GetInt(kParam, "nNoOfAve", 4);
    nColorStart = GetInt(kParam, "nColorStart", 1);
    nColorEnd = GetInt(kParam, "nColorEnd", 22050);
    nOverlap = GetInt(kParam, "nOverlap", 50);
    // A COLORREF has red in its lowest byte and blue in its third, so the default 0x0000FF for
    // SpecColor1 is red and 0x00FFFF for PeakColor is yellow.
    AppColor = static_cast<COLORREF>(GetInt(kParam3, "AppColor", 0x808040));
    FrameColor = static_cast<COLORREF>(GetInt(kParam3, "FrameColor", 0xFFFFFF));
    BaseColor = static_cast<COLORREF>(GetInt(kParam3, "BaseColor", 0x000000));
    SpecColor0 = static_cast<COLORREF>(GetInt(kParam3, "SpecColor0", 0x00FF00));
    SpecColor1 = static_cast<COLORREF>(GetInt(kParam3, "SpecColor1", 0x0000FF));
    PeakColor = static_cast<COLORREF>(GetInt(kParam3, "PeakColor", 0x00FFFF));
    SecFlg = GetInt(kParam3, "SecFlg", 1);
    WaveLinear = GetInt(kParam, "WaveLinear", 0);
    AutoEnd = GetInt(kParameter, "AutoEnd", 0);
    AutoEndTime = GetInt(kParameter, "AutoEndTime", 10);
    AutoEndLevel = GetInt(kParameter, "AutoEndLevel", -60);

    // These two are not read from the profile: each object starts with the fit flag set and with
    // the range just loaded into MaxRange.
    WaveFitFlg = 1;
    WaveRange = MaxRange;
    // Has to follow the loading of the four frequency limits and FFTMemFlag, as the bin limits are
    // worked out from them.
    UpdateBinRange();
}

// Section and key must match those in LoadSettings exactly, or a setting falls back to its default
// at the next start; Zero, for example, is under kFFTPara and not kParam. What is written are the
// values as they stand now, so a stored 3DSpecTime of 5000 comes back as 1000, and frequency
// limits stored in the wrong order come back sorted.
void CDrawWave::SaveSettings()
{
    CPexamonAppBase::WriteProfileFont(ScaleFont, kMemFont);
    WriteInt(kParam, "FFTMemFlag", FFTMemFlag);
    WriteInt(kParam, "YDSP2", YDSP2);
    WriteInt(kParam, "FreqLeftMin", FreqLeftMin);
    WriteInt(kParam, "FreqLeftMax", FreqLeftMax);
    WriteInt(kParam, "FreqRightMin", FreqRightMin);
    WriteInt(kParam, "FreqRightMax", FreqRightMax);
    WriteInt(kParam, "ChannelMode", ChannelMode);
    WriteInt(kParam, "AutoFlag", AutoFlag);
    CPexamonAppBase::WriteProfileDouble(kParam, "FFT16Min", FFT16Min);
    CPexamonAppBase::WriteProfileDouble(kParam, "FFT16Max", FFT16Max);
    CPexamonAppBase::WriteProfileDouble(kParam, "FFT8Min2", FFT8Min2);
    CPexamonAppBase::WriteProfileDouble(kParam, "FFT8Max2", FFT8Max2);
    WriteInt(kParam, "Wave16Min2", Wave16Min2);
    WriteInt(kParam, "Wave16Max2", Wave16Max2);
    WriteInt(kParam, "Spector", Spector);
    WriteInt(kParam, "WaveAutoScaleFlg", WaveAutoScaleFlg);
    WriteInt(kParam, "2ChMethod", n2ChMethod);
    WriteInt(kParam, "HoldFlag", HoldFlag);
    WriteInt(kParam, "OverlayFlg", OverlayFlg);
    WriteInt(kParam, "HoldAllFlag", HoldAllFlag);
    WriteInt(kParam, "HoldTime", HoldTime);
    WriteInt(kParam, "MaxRange", MaxRange);
    WriteInt(kParam, "3DSpecTime", n3DSpecTime);
    WriteInt(kParam, "3DFreqTime2", n3DFreqTime2);
    WriteInt(kParam, "3DMapTime", n3DMapTime);
    WriteInt(kParam, "3DOctTime", n3DOctTime);
    WriteInt(kParam, "3DColorFlag2", n3DColorFlag2);
    WriteInt(kParam, "3DDirection", n3DDirection);
    WriteInt(kFFTPara, "Zero", Zero);
    WriteInt(kParam, "bPeakFindFlg", bPeakFindFlg);
    WriteInt(kParam, "nNoOfPeak", nNoOfPeak);
    WriteInt(kParam, "bAverage", bAverage);
    WriteInt(kParam, "nNoOfAve", nNoOfAve);
    WriteInt(kParam, "nColorStart", nColorStart);
    WriteInt(kParam, "nColorEnd", nColorEnd);
    WriteInt(kParam, "nOverlap", nOverlap);
    WriteInt(kParam3, "AppColor", static_cast<int>(AppColor));
    WriteInt(kParam3, "FrameColor", static_cast<int>(FrameColor));
    WriteInt(kParam3, "BaseColor", static_cast<int>(BaseColor));
    const COLORREF curves[2] = {SpecColor0, SpecColor1};
    for (int i = 0; i < 2; ++i) {
        char key[16];
        // Builds the keys SpecColor0 and SpecColor1, the names LoadSettings reads. Each takes 11
        // bytes with its terminator, so the 16 are enough.
        std::snprintf(key, sizeof key, "SpecColor%d", i);
        WriteInt(kParam3, key, static_cast<int>(curves[i]));
    }
    WriteInt(kParam3, "PeakColor", static_cast<int>(PeakColor));
    WriteInt(kParam3, "SecFlg", SecFlg);
    WriteInt(kParam, "WaveLinear", WaveLinear);
    WriteInt(kParameter, "AutoEnd", AutoEnd);
    WriteInt(kParameter, "AutoEndTime", AutoEndTime);
    WriteInt(kParameter, "AutoEndLevel", AutoEndLevel);
}

double CDrawWave::GetStoredDouble(const char* section, const char* key, double def)
{
    const double v = CPexamonAppBase::GetProfileDouble(section, key, def);
    // A NaN or an infinity would spread through every scale computed from it, so the default takes
    // its place.
    return std::isfinite(v) ? v : def;
}

void CDrawWave::SetGraphRect(int left, int top, int right, int bottom)
{
    GraphRect.left = left;
    GraphRect.top = top;
    GraphRect.right = right;
    GraphRect.bottom = bottom;
}

void CDrawWave::SetWaveFormat(const WAVEFORMATEX& format)
{
    // Only the format changes here. The bin limits keep their old values until UpdateBinRange runs
    // again.
    DataFormat = format;
}

void CDrawWave::ChooseShownChannels()
{
    Channel1Shown = Channel2Shown = 1;
    // The mono test comes before ChannelMode: with one channel and ChannelMode 2, the first
    // channel is still shown. At least one channel is therefore shown in every case.
    if (DataFormat.nChannels == 1)
        Channel2Shown = 0;
    else if (ChannelMode == 1)
        Channel2Shown = 0;
    else if (ChannelMode == 2)
        Channel1Shown = 0;
}

int CDrawWave::BlockAlign()
{
    // A format without a frame size gets 4 bytes, that of two 16-bit channels. It is stored in
    // DataFormat as well, so later direct readers see the same value, and the result is never 0.
    if (DataFormat.nBlockAlign == 0)
        DataFormat.nBlockAlign = 4;
    return DataFormat.nBlockAlign;
}

void CDrawWave::StartSilenceWatch()
{
    RecordingActive = 1;
    // Turns decibels into a percentage of full level: -60 gives 100 * 10^-3 = 0.1, -20 gives 10
    // and 0 gives 100.
    SilenceThreshold = static_cast<float>(100.0 * std::pow(10.0, AutoEndLevel / 20.0));
    // The start counts as the last loud moment, so quiet is timed from here even if no sound has
    // come yet.
    LastLoudTime = SilenceClock();
}

int64_t CDrawWave::WallSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

int64_t CDrawWave::MonotonicMs()
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is set, unlike WallSeconds. Its zero
    // point is arbitrary, so only differences between two readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void CDrawWave::ToDb(float* buffer)
{
    if (YDSP2 != 1)
        return;
    // LinearToDb's rule for every bin, with the reference read once per block.
    SpectrumToDb(buffer, DataCount, DbReference.load(std::memory_order_relaxed));
}

void CDrawWave::ResetPeakHold()
{
    // Fills the bins in use and also sets what later ones start with, so a larger window after the
    // reset begins at the floor too.
    FillHold(kHoldFloor);
    HoldStart = HoldClock();
}

// Extends the filled part of both hold buffers to n bins and never shrinks it. New float arrays
// hold indeterminate values, so bins must be covered here before they are read. If 1000 bins are
// in use and n is 4000, bins 1000 to 3999 get HoldBeyond and the peaks held below 1000 stay.
void CDrawWave::HoldBinsInUse(int n)
{
    n = std::clamp(n, 0, kBufferFrames);
    if (n <= HoldInUse || !HoldBuf1 || !HoldBuf2)
        return;
    std::fill(HoldBuf1 + HoldInUse, HoldBuf1 + n, HoldBeyond);
    std::fill(HoldBuf2 + HoldInUse, HoldBuf2 + n, HoldBeyond);
    HoldInUse = n;
}

void CDrawWave::FillHold(float value)
{
    if (HoldBuf1 && HoldBuf2) {
        std::fill(HoldBuf1, HoldBuf1 + HoldInUse, value);
        std::fill(HoldBuf2, HoldBuf2 + HoldInUse, value);
    }
    // Bins past HoldInUse are not written now; the value is kept for HoldBinsInUse to give them,
    // which spares filling the whole buffer at every reset.
    HoldBeyond = value;
}

void CDrawWave::UpdatePeakHold(float* hold, const float* spectrum)
{
    HoldPeaks(hold, spectrum, DataCount);
}

void CDrawWave::UpdateBinRange()
{
    // The limits are swapped in the members themselves, so SaveSettings stores them in order as
    // well.
    if (FreqLeftMax < FreqLeftMin)
        std::swap(FreqLeftMax, FreqLeftMin);
    if (FreqRightMax < FreqRightMin)
        std::swap(FreqRightMax, FreqRightMin);
    auto bin = [this](int hz) { return static_cast<int>(HzToBin(hz) + 0.5); };
    IndexStart[0] = bin(FreqLeftMin);
    IndexEnd[0] = bin(FreqLeftMax);
    IndexStart[1] = bin(FreqRightMin);
    IndexEnd[1] = bin(FreqRightMax);
    for (int c = 0; c < 2; ++c) {
        // On the logarithmic axis bin 0, which is 0 Hz, has no place because it has no logarithm,
        // so the range starts at bin 1 at the earliest.
        if (FFTMemFlag != 0) {
            if (IndexStart[c] == 0)
                IndexStart[c] = 1;
            if (IndexEnd[c] == 0)
                IndexEnd[c] = 1;
        }
        if (IndexStart[c] > IndexEnd[c])
            std::swap(IndexStart[c], IndexEnd[c]);
        // Limits that round to the same bin would leave a range without width, so the whole
        // spectrum but bin 0 is taken instead. This also catches two limits of 0 on the
        // logarithmic axis, both moved to 1 above.
        if (IndexStart[c] == IndexEnd[c]) {
            IndexStart[c] = 1;
            IndexEnd[c] = BinCount - 1;
        }
    }
}

// Writes up to maxCount peaks to out, highest first, and returns their number; out needs room for
// that many. A peak counts once the curve has risen to it and fallen from it by more than the
// threshold, so a rise still going on at the last bin is not reported.
int CDrawWave::FindPeaks(int maxCount, PeakPair* out, const float* values, int channel)
{
    const int c = channel == 1 ? 1 : 0;
    // The bin limits come from frequencies in the settings, so they are kept inside the buffer
    // before values is indexed.
    const int start = std::clamp(IndexStart[c], 0, kBufferFrames - 1);
    const int end = std::clamp(IndexEnd[c], 0, kBufferFrames - 1);
    double hi = 0.0, lo = 0.0;
    GetChannelRange(values, c, hi, lo);
    // A tenth of the level range: with levels from -100 to 0, ripples of up to 10 are passed over.
    float threshold = static_cast<float>(0.1 * (hi - lo));

    PeakPair pairs[kMaxPeaks];
    float peak = values[start];
    int peakBin = start;
    float valley = peak;
    bool rising = false;
    int count = 0;
    for (int i = start + 1; i <= end; ++i) {
        if (values[i] > values[i - 1]) {
            // Strictly greater, so a flat top is reported at its first bin.
            if (values[i] > peak) {
                peak = values[i];
                peakBin = i;
            }
            if (values[i] - valley > threshold)
                rising = true;
        } else if (values[i] < values[i - 1]) {
            valley = std::min(valley, values[i]);
            // With levels 0, 10, 3, 8, 2 and a threshold of 1, the fall to 3 records the 10. The
            // search then restarts with valley 3, the 8 lies 5 above it, and the fall to 2 records
            // the 8.
            if (rising && peak - values[i] > threshold) {
                pairs[count].bin = peakBin;
                pairs[count].level = peak;
                ++count;
                rising = false;
                // Set far below any level, so that the next peak is found even when it is lower
                // than the one just recorded.
                peak = -1e10f;
                valley = values[i];
                if (count == kMaxPeaks) {
                    // Too many peaks: look again for the clearer ones. A threshold that is 0 would
                    // find the same peaks for ever, so it grows from the smallest float instead.
                    threshold = threshold > 0.0f ? 2.0f * threshold : std::numeric_limits<float>::min();
                    count = 0;
                    i = start;   // the loop's step makes it start + 1
                }
            }
        }
    }
    // Sorting comes before the cut to maxCount, so the highest peaks are kept and not those at the
    // lowest frequencies. A negative maxCount gives none.
    SortPeaks(pairs, count);
    const int n = std::min(count, std::max(maxCount, 0));
    std::copy(pairs, pairs + n, out);
    return n;
}

void CDrawWave::SortPeaks(PeakPair* pairs, int count)
{
    for (int i = 0; i + 1 < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (pairs[j].level > pairs[i].level)
                std::swap(pairs[i], pairs[j]);
}

// Turns a position on the frequency axis into Hz and a bin. The linear axis is measured in bins
// already; the others are measured in notes and go through Hz. The bin keeps its fraction, so
// callers that need an index have to round it.
void CDrawWave::AxisToBinHz(double axis, double& hz, double& bin)
{
    if (FFTMemFlag == 0) {
        hz = BinToHz(axis);
        bin = axis;
    } else {
        hz = NoteToHz(axis);
        bin = HzToBin(hz);
    }
}
