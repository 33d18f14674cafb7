#pragma once
// The middle layer of the graph object: the per-block analysis (samples to floats, the silence
// test of a recording, spectra with dB, peak hold and running average, the wavelet transform,
// the shown index and level ranges) and the settings of the wavelet display.
#include <memory>

#include "display/CDrawWave.h"

class CFFTCalc;

class CDrawWavelet : public CDrawWave {
public:
    static constexpr int kLevels = 16;
    static constexpr int kMaxStoredLevel = 15;
    static constexpr int kRows = 18;

    CDrawWavelet();
    ~CDrawWavelet();

    int Analyze(const uint8_t* data, int length);
    int CalcSpectrum(float* buffer);
    int CheckAutoEnd();
    void UpdateYRange();
    void WaveletExtremes(double& signalMax, double& signalMin, double* levelMax, double* levelMin);
    void TrackLevelRanges(const double* levelMax, const double* levelMin);

    // The wavelet display (CDrawWaveletGraph.cpp).
    void DrawWaveletGraph(CDC* dc);
    void DrawWaveletChannel(CDC* dc, int channel, int x0, int y0, int x1, int y1, const float* samples,
                            const float* coefficients, bool leftLabels, bool rightLabels);
    // RowTop and RowBottom of the rows stacked from y0 to y1; the number of rows (0: none).
    int LayRows(int y0, int y1);
    // The background of the graph around the rows of the panes lefts[p] .. rights[p] (left to
    // right) stacked from top to bottom.
    void FillWaveletBackground(CDC* dc, const int* lefts, const int* rights, int panes, int top, int bottom);
    void DrawRowFrame(CDC* dc, int left, int top, int right, int bottom);
    void DrawBandCurve(CDC* dc, int channel, int x0, int top, int x1, int bottom, const float* values, int count,
                       double max, double min, bool isLevel);
    void DrawLevelScale(CDC* dc, int x0, int x1);
    void DrawWaveletTimeAxis(CDC* dc, int x0, int x1, int rows);
    // The levels drawn for the current block: the stored ones kept within 1..15 and in order, then
    // lowered to what the block's rate and length hold. The stored settings are left as the user
    // chose them, so one short file does not lower them for good. last < first: no level rows.
    void ShownLevels(int& first, int& last) const;
    // The last index a row of count values shows (never count or more; -1 when it shows nothing),
    // and the span s over which the values 0 .. s spread across the row.
    int LastShownIndex(int count, double& span) const;

    // Stored settings of the wavelet display.
    int StartLevel = 1;
    int EndLevel = 15;
    int GraphMethod = 1;
    int Wavelet = 0;
    int CommonScaleFlg = 0;
    double dTotalMax = 100.0;
    double dTotalMin = -100.0;
    double dWaveletMax = 1000.0;
    double dWaveletMin = -1000.0;
    int bAutoWaveletScaleFlg = 1;
    int WinFunc = 0;

    // Per-level range state, indexed by level - 1.
    double LevelMax[kLevels] = {};
    double LevelMin[kLevels] = {};
    double LevelRunMin[kLevels] = {};
    double LevelRunMax[kLevels] = {};
    int LevelRunCount[kLevels] = {};

    // Geometry of the wavelet rows being drawn.
    int BandLeft = 0;
    int BandRight = 0;
    int RowTop[kRows] = {};
    int RowBottom[kRows] = {};

private:
    void SpectrumChain(float* buffer, float* hold, float* average, int c, int expiryChannel);

    // Kept between blocks so that its tables are built once per transform length.
    std::unique_ptr<CFFTCalc> Fft;
};
