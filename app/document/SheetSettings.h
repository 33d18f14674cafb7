#pragma once
// The values the settings command hands to the eight settings pages and takes back after OK.
// A plain record: the document fills it from the engine, the graph object and itself, each page
// loads and stores only its own fields, and the document applies it back. Field names are the
// stored key names; keys that begin with a digit carry an "n" in front, as in the graph object.
#include <string>

#include "platform/gdi/LogFont.h"

class CDraw3DWave;
class CWaveWnd;

struct SheetSettings {
    // Set by the settings command; they point into the capture-time and waveform pages and are
    // valid only while the sheet exists.
    int* CaptureIndexLink = nullptr;
    double* WaveRangeLink = nullptr;

    int PlayingFlg = 0;     // normal or loop playback runs
    int RecordingFlg = 0;
    int AutoFlag = 0;
    int FFTMemFlag = 0;     // 0 Hz linear, 1 Hz log, 2 Japanese note names, 3 C D E, 4 note number
    int YDSP2 = 1;          // 1 dB, 0 linear
    double FFT16Min = 0.0;
    double FFT16Max = 0.0;
    double FFT8Min2 = 0.0;
    double FFT8Max2 = 0.0;
    int FreqLeftMin = 0;
    int FreqLeftMax = 0;
    int FreqRightMin = 0;
    int FreqRightMax = 0;
    int Spector = 0;        // 0 spectrum, 1 1/1, 2 1/3, 3 1/12 octave
    int BufferFlag = 0;     // capture-time index 0..10
    int Sampling = 0;
    int Bit = 0;
    int Channel = 0;
    int RecParamDef = 0;
    std::string TempFileName;
    int AutoEnd = 0;
    int AutoEndTime = 0;
    int AutoEndLevel = 0;
    int WaveAutoScaleFlg = 0;
    int WaveFitFlg = 0;
    int WaveLinear = 0;
    int n2ChMethod = 0;     // 0 separate, 1 overlaid, 2 sum, 3 difference, 4 Lissajous
    double WaveRange = 0.0;
    int Wave16Max2 = 0;
    int Wave16Min2 = 0;
    int HoldFlag = 0;
    int HoldAllFlag = 0;
    int HoldTime = 0;
    int Wavelet = 0;
    int CommonScaleFlg = 0;
    int StartLevel = 0;
    int EndLevel = 0;
    int GraphMethod = 0;
    double dTotalMax = 0.0;
    double dTotalMin = 0.0;
    double dWaveletMax = 0.0;
    double dWaveletMin = 0.0;
    int bAutoWaveletScaleFlg = 0;
    int WinFunc = 0;
    int Zero = 0;
    int n3DMapTime = 0;
    int n3DSpecTime = 0;
    int n3DFreqTime2 = 0;
    int n3DOctTime = 0;
    int n3DColorFlag2 = 0;
    int n3DDirection = 0;
    int MonitoringFlg = 0;
    int nNoOfPeak = 0;
    int bPeakFindFlg = 0;
    int nNoOfAve = 0;
    int bAverage = 0;
    int nColorStart = 0;
    int nColorEnd = 0;
    int nOverlap = 0;
    COLORREF AppColor = 0;
    COLORREF FrameColor = 0;
    COLORREF BaseColor = 0;
    COLORREF SpecColor0 = 0;
    COLORREF SpecColor1 = 0;
    COLORREF PeakColor = 0;
    double DBConst4 = 1.0;
    int OverlayFlg = 0;
};

// The engine's busy flags and capture-time index.
void FillEngineSettings(SheetSettings& s, const CWaveWnd& engine);
// The capture-time index back into the engine; the busy flags are the engine's own.
void ApplyEngineSettings(const SheetSettings& s, CWaveWnd& engine);

// Every display field, holding the drawing lock (the refresh thread may be drawing).
void FillGraphSettings(SheetSettings& s, const CDraw3DWave& graph);
// WaveRange becomes the graph's MaxRange when WaveFitFlg is set.
void ApplyGraphSettings(const SheetSettings& s, CDraw3DWave& graph);

// The document's recording parameters.
void FillDocumentSettings(SheetSettings& s, int sampling, int bit, int channel, int recParamDef,
                          const std::string& tempFileName);
void ApplyDocumentSettings(const SheetSettings& s, int& sampling, int& bit, int& channel, int& recParamDef,
                           std::string& tempFileName);

// The dB reference: read from the profile on fill; in use and stored on apply.
void FillDbConstSettings(SheetSettings& s);
void ApplyDbConstSettings(const SheetSettings& s);
