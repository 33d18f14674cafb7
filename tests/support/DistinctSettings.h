#pragma once
// Settings records for the pages' tests: one as the document fills it (no value a page would
// correct), one with a mark in every field, and a text of all the fields the pages edit.
#include <sstream>
#include <string>
#include <type_traits>

#include "app/document/SheetSettings.h"

namespace testsupport {

// Every field a page edits, with its value in the record as the document fills it (tempFile: the
// caller's recording file).
#define PEXAMON_PAGE_FIELDS(X) \
    X(AutoFlag, 0) X(FFTMemFlag, 1) X(YDSP2, 1) X(FFT16Min, -90) X(FFT16Max, -10) X(FFT8Min2, 2) \
    X(FFT8Max2, 300) X(FreqLeftMin, 20) X(FreqLeftMax, 15000) X(FreqRightMin, 30) X(FreqRightMax, 16000) \
    X(Spector, 2) X(BufferFlag, 4) X(Sampling, 48000) X(Bit, 16) X(Channel, 2) X(RecParamDef, 3) \
    X(TempFileName, tempFile) X(AutoEnd, 1) X(AutoEndTime, 12) X(AutoEndLevel, -55) X(WaveAutoScaleFlg, 0) \
    X(WaveFitFlg, 0) X(WaveLinear, 1) X(n2ChMethod, 3) X(WaveRange, 120) X(Wave16Max2, 100) X(Wave16Min2, 0) \
    X(HoldFlag, 1) X(HoldAllFlag, 0) X(HoldTime, 7) X(Wavelet, 5) X(CommonScaleFlg, 1) X(StartLevel, 2) \
    X(EndLevel, 13) X(GraphMethod, 0) X(dTotalMax, 80) X(dTotalMin, -70) X(dWaveletMax, 600) \
    X(dWaveletMin, -500) X(bAutoWaveletScaleFlg, 0) X(WinFunc, 2) X(Zero, 1) X(n3DMapTime, 150) \
    X(n3DSpecTime, 160) X(n3DFreqTime2, 170) X(n3DOctTime, 180) X(n3DColorFlag2, 1) X(n3DDirection, 0) \
    X(nNoOfPeak, 6) X(bPeakFindFlg, 1) X(nNoOfAve, 9) X(bAverage, 1) X(nColorStart, 500) X(nColorEnd, 4000) \
    X(nOverlap, 25) X(AppColor, 0x808040) X(FrameColor, 0xFFFFFF) X(BaseColor, 0x000000) X(SpecColor0, 0x00FF00) \
    X(SpecColor1, 0x0000FF) X(PeakColor, 0x00FFFF) X(DBConst4, 0.5) X(OverlayFlg, 1)

inline SheetSettings DistinctSettings(const std::string& tempFile)
{
    SheetSettings s;
#define PEXAMON_DISTINCT(f, value) s.f = value;
    PEXAMON_PAGE_FIELDS(PEXAMON_DISTINCT)
#undef PEXAMON_DISTINCT
    return s;
}

// One line per field: a field a page forgot to store shows by name.
inline std::string PageFieldsText(const SheetSettings& s)
{
    std::ostringstream out;
#define PEXAMON_DUMP(f, value) out << #f << "=" << s.f << "\n";
    PEXAMON_PAGE_FIELDS(PEXAMON_DUMP)
#undef PEXAMON_DUMP
    return out.str();
}

// A record whose every page field holds a mark that no page loads.
inline SheetSettings MarkedSettings()
{
    SheetSettings s;
    auto mark = [](auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, std::string>)
            f = "marked";
        else
            f = static_cast<T>(777);
    };
#define PEXAMON_MARK(f, value) mark(s.f);
    PEXAMON_PAGE_FIELDS(PEXAMON_MARK)
#undef PEXAMON_MARK
    return s;
}

} // namespace testsupport
