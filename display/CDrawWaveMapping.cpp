// Conversions between samples, bins, hertz, note numbers, levels and pixels, the tick rule of
// every axis, the octave band boundaries and the level-range rules.
#include <algorithm>
#include <cmath>

#include "display/CDrawWave.h"
#include "display/BinLoops.h"

namespace {

constexpr double kNoteSlope = 39.8631381;    // note numbers per decade: 12 per octave
constexpr double kNoteOffset = 48.3763201;   // note 0 is C0, note 57 is A4 = 440 Hz
constexpr double kPixelLimit = 1e9;          // far outside any surface, far inside int

// Truncation toward zero of a coordinate or index that may be huge or not a number.
int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -kPixelLimit, kPixelLimit));
}

int64_t TruncToInt64(double v)
{
    constexpr double limit = 4e18;
    if (std::isnan(v))
        return 0;
    return static_cast<int64_t>(std::clamp(v, -limit, limit));
}

// The scanned part of a buffer: the shown indexes of a channel, kept inside the buffer.
void ScanRange(const CDrawWave& g, int c, int& start, int& end)
{
    start = std::clamp(g.IndexStart[c], 0, CDrawWave::kBufferFrames - 1);
    end = std::clamp(g.IndexEnd[c], -1, CDrawWave::kBufferFrames - 1);
}

} // namespace

void CDrawWave::LevelMapping(int top, int bottom, double max, double min, double& scale, double& offset)
{
    if (max == min) {
        max += 1.0;
        min -= 1.0;
    }
    scale = (top - bottom) / (max - min);
    offset = bottom - scale * min;
}

double CDrawWave::BinToHz(double bin) const
{
    if (BinCount == 0)
        return 2000.0;
    return DataFormat.nSamplesPerSec * bin / (2.0 * BinCount);
}

double CDrawWave::HzToBin(double hz) const
{
    const double rate = DataFormat.nSamplesPerSec ? DataFormat.nSamplesPerSec : 44100.0;
    double bin = 2.0 * BinCount * hz / rate;
    if (!(bin >= 0.0))   // negative, or no number
        bin = 0.0;
    if (bin >= BinCount)
        bin = BinCount - 1;
    return bin < 0.0 ? 0.0 : bin;   // also without bins: callers index with it
}

double CDrawWave::HzToNote(double hz)
{
    if (!(hz > 0.0))
        return 0.0;
    return kNoteSlope * std::log10(hz) - kNoteOffset;
}

double CDrawWave::NoteToHz(double note)
{
    return std::pow(10.0, (note + kNoteOffset) / kNoteSlope);
}

double CDrawWave::BinToAxis(double bin, int logHz) const
{
    if (FFTMemFlag == 0)
        return bin;
    double hz = BinToHz(bin);
    if (hz <= 0.0)
        hz = BinCount ? DataFormat.nSamplesPerSec / (2.0 * BinCount) : 2000.0;
    if (FFTMemFlag == 1 && logHz)
        return std::log10(hz);
    return HzToNote(hz);
}

float CDrawWave::SamplesToSeconds(int64_t count) const
{
    if (DataFormat.nSamplesPerSec == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(count) / DataFormat.nSamplesPerSec);
}

int64_t CDrawWave::FrameToBlockIndex(int64_t frame)
{
    const int64_t base = PlayPosition() / BlockAlign();
    return frame > base ? frame - base : 0;   // a marker position read from a file may be anything
}

int64_t CDrawWave::XToSample(int x, int c)
{
    const int64_t base = PlayPosition() / BlockAlign();
    if (XScale[c] == 0.0)
        return std::max<int64_t>(0, base);
    return std::max<int64_t>(0, base + TruncToInt64((x - XOffset[c]) / XScale[c]));
}

int CDrawWave::SampleToX(int64_t frame, int c, int useBlock)
{
    const int64_t base = (useBlock ? BlockPosition : PlayPosition()) / BlockAlign();
    const int x = XScale[c] == 0.0 ? TruncToInt(XOffset[c])
                                   : TruncToInt((static_cast<double>(frame) - base) * XScale[c] + XOffset[c]);
    // With frequency across, the 3-D picture's time runs down the pane: the value is a y.
    if (DisplayMode == 3 && n3DDirection == 1)
        return x < PaneTop[c] || x > PaneBottom[c] ? -1 : x;
    if (x < PaneLeft[c] || x > PaneRight[c])
        return -1;
    return x;
}

int CDrawWave::ObliqueEdgeX(int y, int c) const
{
    if (PaneShift[c] == 0)
        return y - PaneTop[c] + PaneLeft[c];
    const double e = static_cast<double>(PaneTop[c] - PaneBottom[c]) / PaneShift[c];
    if (e == 0.0)
        return PaneLeft[c];
    return TruncToInt((y - (PaneTop[c] - e * (PaneLeft[c] + PaneShift[c]))) / e);
}

void CDrawWave::GetTickStep(double a, double b, double& step, double& first)
{
    const double hi = std::max(a, b);
    const double lo = std::min(a, b);
    first = std::isfinite(lo) ? lo : 0.0;
    double d = hi - lo;
    // Finite ends whose distance overflows: the ticks of the halved range, doubled.
    if (std::isinf(d) && std::isfinite(hi) && std::isfinite(lo)) {
        GetTickStep(a * 0.5, b * 0.5, step, first);
        step *= 2.0;
        first *= 2.0;
        return;
    }
    // Equal ends or ends that are no numbers have no decade to scale to.
    if (!(d > 0.0) || !std::isfinite(d)) {
        step = 1.0;
        return;
    }
    int k = 0;
    while (d < 1.0) {
        d *= 10.0;
        --k;
    }
    while (d > 10.0) {
        d /= 10.0;
        ++k;
    }
    const double factor = d < 1.3 ? 0.1 : d < 2.4 ? 0.2 : d < 6.0 ? 0.5 : 1.0;
    step = std::pow(10.0, k) * factor;
    if (!(step > 0.0) || !std::isfinite(step)) {
        step = hi - lo;
        return;
    }
    // Far from 0 a tick step below the spacing of doubles there would not move a walk over the
    // axis: such a range gets the smallest decade step that does.
    const double far = std::max(std::fabs(hi), std::fabs(lo));
    while (far + step == far)
        step *= 10.0;

    // The first tick is the smallest multiple of the step not below lo, found by stepping from 0
    // as the labels always were; a range far from 0 against its width is computed directly, so
    // the walk stays short for any range.
    constexpr double kMaxWalk = 100000.0;
    if (std::fabs(lo) / step > kMaxWalk) {
        const double t = std::ceil(lo / step) * step;
        if (lo < 0.0 || t < hi)
            first = t;
        return;
    }
    if (lo < 0.0) {
        double t = 0.0;
        do {
            if (lo > t) {
                first = t + step;
                return;
            }
            t -= step;
        } while (t >= lo - step);
    } else {
        for (double t = 0.0; t < hi; t += step) {
            if (t >= lo) {
                first = t;
                return;
            }
        }
    }
}

const OctaveBandTable* CDrawWave::BandTable(int kind) const
{
    switch (kind) {
    case 1: return &OctaveBands;
    case 2: return &ThirdOctaveBands;
    case 3: return &TwelfthOctaveBands;
    default: return nullptr;
    }
}

double CDrawWave::BandBoundaryNote(double note, int kind, int direction) const
{
    constexpr double kDefaultHz = 22000.0;
    constexpr double kSlack = 0.001;
    const double f = NoteToHz(note);
    double found = kDefaultHz;
    if (const OctaveBandTable* t = BandTable(kind)) {
        if (direction == 1) {
            for (int i = 0; i < t->Count; ++i)
                if (t->Lower[i] - kSlack > f) {
                    found = t->Lower[i];
                    break;
                }
        } else if (direction == -1) {
            for (int i = t->Count - 1; i >= 0; --i)
                if (f > t->Lower[i] + kSlack) {
                    found = t->Lower[i];
                    break;
                }
        } else if (direction == 0) {
            for (int i = 0; i < t->Count; ++i)
                if (t->Centre[i] - kSlack > f) {
                    found = t->Centre[i];
                    break;
                }
        }
    }
    return HzToNote(found);
}

void CDrawWave::GetShownRange(double& max, double& min) const
{
    max = ShownMax;
    min = ShownMin;
}

int CDrawWave::RangeHoldBlocks() const
{
    int b = 512;
    switch (DataFormat.nSamplesPerSec) {
    case 11025: b = 1024; break;
    case 22050: b = 2048; break;
    case 44100: b = 4096; break;
    default: break;
    }
    const bool spectrum = DisplayMode == 1 || DisplayMode == 3 || DisplayMode == 4;
    const int64_t m = spectrum ? 2 * static_cast<int64_t>(DataCount) : DataCount;
    int64_t q = m / b;
    if (q <= 0)
        q = 1;
    return static_cast<int>(std::max<int64_t>(1, 2000 / (q * 92)));
}

void CDrawWave::TrackShownRange(double newMax, double newMin)
{
    auto restartRun = [this] {
        RunMax = -kRangeUnset;
        RunMin = kRangeUnset;
        RunCount = 0;
    };
    RunMax = std::max(RunMax, newMax);
    RunMin = std::min(RunMin, newMin);
    if (RangeHoldBlocks() < RunCount || RangeRefresh != 0) {
        ShownMax = RunMax;
        ShownMin = RunMin;
        restartRun();
        if (RangeRefresh != 0)
            RangeRefresh = RangeRefresh >= 2 ? 0 : RangeRefresh + 1;
    }
    if (newMax > ShownMax) {
        ShownMax = newMax;
        restartRun();
    }
    if (newMin < ShownMin) {
        ShownMin = newMin;
        restartRun();
    }
    ++RunCount;
}

void CDrawWave::GetChannelRange(const float* buffer, int c, double& max, double& min) const
{
    int start, end;
    ScanRange(*this, c, start, end);
    float hi = buffer[start], lo = buffer[start];
    WidenExtremes(buffer, start + 1, end, hi, lo);
    max = hi;
    min = lo;
    if (YDSP2 == 0 && min < 0.0)
        min = 0.0;
}

void CDrawWave::GetSpectrumRange(double& max, double& min) const
{
    const bool withHold = HoldFlag && DisplayMode == 1;
    float hi = -static_cast<float>(kRangeUnset), lo = static_cast<float>(kRangeUnset);
    auto scan = [&](const float* b, int c) {
        int start, end;
        ScanRange(*this, c, start, end);
        WidenExtremes(b, start, end, hi, lo);
    };
    if (Channel1Shown) {
        scan(ChannelBuf1, 0);
        if (withHold)
            scan(HoldBuf1, 0);
    }
    if (Channel2Shown) {
        scan(ChannelBuf2, 1);
        if (withHold)
            scan(HoldBuf2, 1);
    }
    max = hi;
    min = lo;
    if (YDSP2 == 0 && min < 0.0)
        min = 0.0;
}

void CDrawWave::GetWaveRange(double& max, double& min) const
{
    const float* first = Channel1Shown || !Channel2Shown ? ChannelBuf1 : ChannelBuf2;
    int s0, e0;
    ScanRange(*this, Channel1Shown || !Channel2Shown ? 0 : 1, s0, e0);
    float hi = first[s0], lo = first[s0];
    auto scan = [&](const float* b, int c) {
        int start, end;
        ScanRange(*this, c, start, end);
        WidenExtremes(b, start, end, hi, lo);
    };
    if (Channel1Shown)
        scan(ChannelBuf1, 0);
    if (Channel2Shown)
        scan(ChannelBuf2, 1);
    const double m = std::max(std::fabs(static_cast<double>(hi)), std::fabs(static_cast<double>(lo)));
    max = m;
    min = -m;
}
