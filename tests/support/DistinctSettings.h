#pragma once
// Settings records for the pages' tests: one as the document fills it (no value a page would
// correct), one with a mark in every field, and a text of all the fields the pages edit.
#include <sstream>
#include <string>
#include <type_traits>

#include "sound/SheetSettings.h"

namespace testsupport {

inline SheetSettings DistinctSettings(const std::string& tempFile)
{
    SheetSettings s;
    s.AutoFlag = 0;
    s.FFTMemFlag = 1;
    s.YDSP2 = 1;
    s.FFT16Min = -90;
    s.FFT16Max = -10;
    s.FFT8Min2 = 2;
    s.FFT8Max2 = 300;
    s.FreqLeftMin = 20;
    s.FreqLeftMax = 15000;
    s.FreqRightMin = 30;
    s.FreqRightMax = 16000;
    s.Spector = 2;
    s.BufferFlag = 4;
    s.Sampling = 48000;
    s.Bit = 16;
    s.Channel = 2;
    s.RecParamDef = 3;
    s.TempFileName = tempFile;
    s.AutoEnd = 1;
    s.AutoEndTime = 12;
    s.AutoEndLevel = -55;
    s.WaveAutoScaleFlg = 0;
    s.WaveFitFlg = 0;
    s.WaveLinear = 1;
    s.n2ChMethod = 3;
    s.WaveRange = 120;
    s.Wave16Max2 = 100;
    s.Wave16Min2 = 0;
    s.HoldFlag = 1;
    s.HoldAllFlag = 0;
    s.HoldTime = 7;
    s.Wavelet = 5;
    s.CommonScaleFlg = 1;
    s.StartLevel = 2;
    s.EndLevel = 13;
    s.GraphMethod = 0;
    s.dTotalMax = 80;
    s.dTotalMin = -70;
    s.dWaveletMax = 600;
    s.dWaveletMin = -500;
    s.bAutoWaveletScaleFlg = 0;
    s.WinFunc = 2;
    s.Zero = 1;
    s.n3DMapTime = 150;
    s.n3DSpecTime = 160;
    s.n3DFreqTime2 = 170;
    s.n3DOctTime = 180;
    s.n3DColorFlag2 = 1;
    s.n3DDirection = 0;
    s.nNoOfPeak = 6;
    s.bPeakFindFlg = 1;
    s.nNoOfAve = 9;
    s.bAverage = 1;
    s.nColorStart = 500;
    s.nColorEnd = 4000;
    s.nOverlap = 25;
    s.AppColor = 0x808040;
    s.FrameColor = 0xFFFFFF;
    s.BaseColor = 0x000000;
    s.SpecColor0 = 0x00FF00;
    s.SpecColor1 = 0x0000FF;
    s.PeakColor = 0x00FFFF;
    s.DBConst4 = 0.5;
    s.OverlayFlg = 1;
    return s;
}

// Every field a page edits.
#define PEXAMON_PAGE_FIELDS(X) \
    X(AutoFlag) X(FFTMemFlag) X(YDSP2) X(FFT16Min) X(FFT16Max) X(FFT8Min2) X(FFT8Max2) X(FreqLeftMin) X(FreqLeftMax) \
    X(FreqRightMin) X(FreqRightMax) X(Spector) X(BufferFlag) X(Sampling) X(Bit) X(Channel) X(RecParamDef) \
    X(TempFileName) X(AutoEnd) X(AutoEndTime) X(AutoEndLevel) X(WaveAutoScaleFlg) X(WaveFitFlg) X(WaveLinear) \
    X(n2ChMethod) X(WaveRange) X(Wave16Max2) X(Wave16Min2) X(HoldFlag) X(HoldAllFlag) X(HoldTime) X(Wavelet) \
    X(CommonScaleFlg) X(StartLevel) X(EndLevel) X(GraphMethod) X(dTotalMax) X(dTotalMin) X(dWaveletMax) \
    X(dWaveletMin) X(bAutoWaveletScaleFlg) X(WinFunc) X(Zero) X(n3DMapTime) X(n3DSpecTime) X(n3DFreqTime2) \
    X(n3DOctTime) X(n3DColorFlag2) X(n3DDirection) X(nNoOfPeak) X(bPeakFindFlg) X(nNoOfAve) X(bAverage) \
    X(nColorStart) X(nColorEnd) X(nOverlap) X(AppColor) X(FrameColor) X(BaseColor) X(SpecColor0) X(SpecColor1) \
    X(PeakColor) X(DBConst4) X(OverlayFlg)

// One line per field: a field a page forgot to store shows by name.
inline std::string PageFieldsText(const SheetSettings& s)
{
    std::ostringstream out;
#define PEXAMON_DUMP(f) out << #f << "=" << s.f << "\n";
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
#define PEXAMON_MARK(f) mark(s.f);
    PEXAMON_PAGE_FIELDS(PEXAMON_MARK)
#undef PEXAMON_MARK
    return s;
}

} // namespace testsupport
