/*
 * Moves settings between a SheetSettings record and the places where they are in use: the engine,
 * the graph object, the caller's recording variables and the dB reference. Each source has a Fill
 * function that copies into the record and an Apply function that copies back, and each pair
 * touches only its own fields, so one pair can run without the others. Only the graph pair takes
 * the drawing lock.
 */
#include "app/document/SheetSettings.h"

#include <mutex>

#include "display/CDraw3DWave.h"
#include "app/CPexamonApp.h"
#include "sound/CWaveWnd.h"
#include "sound/Levels.h"

namespace {

// The record and the graph object name these fields alike, so one list serves both directions
// and neither direction can miss a field the other copies.
template <class From, class To>
void CopyDisplayFields(const From& f, To& t)
{
    // Takes no lock itself: both callers hold m_csDraw around the whole list, so a drawing that
    // honours the lock never sees half of it changed. WaveRange is left out because the way back
    // chooses its source.
    t.AutoFlag = f.AutoFlag;
    t.FFTMemFlag = f.FFTMemFlag;
    t.YDSP2 = f.YDSP2;
    t.FFT16Min = f.FFT16Min;
    t.FFT16Max = f.FFT16Max;
    t.FFT8Min2 = f.FFT8Min2;
    t.FFT8Max2 = f.FFT8Max2;
    t.FreqLeftMin = f.FreqLeftMin;
    t.FreqLeftMax = f.FreqLeftMax;
    t.FreqRightMin = f.FreqRightMin;
    t.FreqRightMax = f.FreqRightMax;
    t.Spector = f.Spector;
    t.AutoEnd = f.AutoEnd;
    t.AutoEndTime = f.AutoEndTime;
    t.AutoEndLevel = f.AutoEndLevel;
    t.WaveAutoScaleFlg = f.WaveAutoScaleFlg;
    t.WaveFitFlg = f.WaveFitFlg;
    t.WaveLinear = f.WaveLinear;
    t.n2ChMethod = f.n2ChMethod;
    t.Wave16Max2 = f.Wave16Max2;
    t.Wave16Min2 = f.Wave16Min2;
    t.HoldFlag = f.HoldFlag;
    t.HoldAllFlag = f.HoldAllFlag;
    t.HoldTime = f.HoldTime;
    t.Wavelet = f.Wavelet;
    t.CommonScaleFlg = f.CommonScaleFlg;
    t.StartLevel = f.StartLevel;
    t.EndLevel = f.EndLevel;
    t.GraphMethod = f.GraphMethod;
    t.dTotalMax = f.dTotalMax;
    t.dTotalMin = f.dTotalMin;
    t.dWaveletMax = f.dWaveletMax;
    t.dWaveletMin = f.dWaveletMin;
    t.bAutoWaveletScaleFlg = f.bAutoWaveletScaleFlg;
    t.WinFunc = f.WinFunc;
    t.Zero = f.Zero;
    t.n3DMapTime = f.n3DMapTime;
    t.n3DSpecTime = f.n3DSpecTime;
    t.n3DFreqTime2 = f.n3DFreqTime2;
    t.n3DOctTime = f.n3DOctTime;
    t.n3DColorFlag2 = f.n3DColorFlag2;
    t.n3DDirection = f.n3DDirection;
    t.nNoOfPeak = f.nNoOfPeak;
    t.bPeakFindFlg = f.bPeakFindFlg;
    t.nNoOfAve = f.nNoOfAve;
    t.bAverage = f.bAverage;
    t.nColorStart = f.nColorStart;
    t.nColorEnd = f.nColorEnd;
    t.nOverlap = f.nOverlap;
    t.AppColor = f.AppColor;
    t.FrameColor = f.FrameColor;
    t.BaseColor = f.BaseColor;
    t.SpecColor0 = f.SpecColor0;
    t.SpecColor1 = f.SpecColor1;
    t.PeakColor = f.PeakColor;
    t.OverlayFlg = f.OverlayFlg;
}

} // namespace

void FillEngineSettings(SheetSettings& s, const CWaveWnd& engine)
{
    // Loop play counts as playing here, so m_Playing 0 with m_Looping 1 gives 1.
    s.PlayingFlg = (engine.m_Playing || engine.m_Looping) ? 1 : 0;
    s.RecordingFlg = engine.m_Recording ? 1 : 0;
    s.MonitoringFlg = engine.m_Monitoring ? 1 : 0;
    s.BufferFlag = engine.m_BufferFlag;
}

void ApplyEngineSettings(const SheetSettings& s, CWaveWnd& engine)
{
    engine.m_BufferFlag = s.BufferFlag;
}

void FillGraphSettings(SheetSettings& s, const CDraw3DWave& graph)
{
    // The mutex is recursive, so a caller that already holds it on this thread can call this
    // without blocking itself.
    std::lock_guard<std::recursive_mutex> lock(CPexamonApp::m_csDraw);
    CopyDisplayFields(graph, s);
    s.WaveRange = graph.WaveRange;
}

void ApplyGraphSettings(const SheetSettings& s, CDraw3DWave& graph)
{
    std::lock_guard<std::recursive_mutex> lock(CPexamonApp::m_csDraw);
    CopyDisplayFields(s, graph);
    // With MaxRange 2.0 and a record value of 0.5, a set WaveFitFlg gives the graph 2.0 and a
    // clear one 0.5; the record keeps 0.5 either way.
    graph.WaveRange = s.WaveFitFlg ? graph.MaxRange : s.WaveRange;
}

void FillDocumentSettings(SheetSettings& s, int sampling, int bit, int channel, int recParamDef,
                          const std::string& tempFileName)
{
    s.Sampling = sampling;
    s.Bit = bit;
    s.Channel = channel;
    s.RecParamDef = recParamDef;
    s.TempFileName = tempFileName;
}

// The four numbers are plain int references, so arguments passed in the wrong order still compile
// and land in the wrong variables.
void ApplyDocumentSettings(const SheetSettings& s, int& sampling, int& bit, int& channel, int& recParamDef,
                           std::string& tempFileName)
{
    sampling = s.Sampling;
    bit = s.Bit;
    channel = s.Channel;
    recParamDef = s.RecParamDef;
    tempFileName = s.TempFileName;
}

void FillDbConstSettings(SheetSettings& s)
{
    // Must come before the read below, which would otherwise pick up the value from before the
    // load.
    LoadDbConst();
    s.DBConst4 = DbReference.load(std::memory_order_relaxed);
}

void ApplyDbConstSettings(const SheetSettings& s)
{
    SaveDbConst(s.DBConst4);
}
