#pragma once
// The eight settings pages' logic as the settings command uses it: the capture-time and waveform
// pages see each other's edits while the sheet is open (the record carries a pointer to each one's
// value before the pages are loaded from it), and every page is loaded and stored in one order.
#include "app/pages/ColorSetPageCore.h"
#include "app/pages/FFT3DSpecPageCore.h"
#include "app/pages/FFTDetailPageCore.h"
#include "app/pages/FFTPageCore.h"
#include "app/pages/MeasTimePageCore.h"
#include "app/pages/RecPageCore.h"
#include "app/pages/WaveDspPageCore.h"
#include "app/pages/WaveletPageCore.h"
#include "app/document/SheetSettings.h"

inline void LinkCaptureAndWaveformPages(SheetSettings& s, MeasTimePageCore& capture, WaveDspPageCore& waveform)
{
    s.CaptureIndexLink = &capture.m_CaptureIndex;
    s.WaveRangeLink = &waveform.m_Width;
}

struct SettingsPageSet {
    RecPageCore& rec;
    WaveDspPageCore& wave;
    FFTPageCore& fft;
    FFTDetailPageCore& detail;
    FFT3DSpecPageCore& spec3d;
    MeasTimePageCore& meas;
    WaveletPageCore& wavelet;
    ColorSetPageCore& color;

    // Before the sheet is shown.
    void Load(SheetSettings& s) const
    {
        LinkCaptureAndWaveformPages(s, meas, wave);
        rec.SetSettings(s);
        wave.SetSettings(s);
        fft.SetSettings(s);
        detail.SetSettings(s);
        spec3d.SetSettings(s);
        meas.SetSettings(s);
        wavelet.SetSettings(s);
        color.SetSettings(s);
    }
    // After OK.
    void Store(SheetSettings& s) const
    {
        rec.GetSettings(s);
        wave.GetSettings(s);
        fft.GetSettings(s);
        detail.GetSettings(s);
        spec3d.GetSettings(s);
        meas.GetSettings(s);
        wavelet.GetSettings(s);
        color.GetSettings(s);
    }
};
