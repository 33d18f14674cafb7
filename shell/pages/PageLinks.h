#pragma once
// The capture-time and waveform pages see each other's edits while the sheet is open: the record
// carries a pointer to each one's value before the pages are loaded from it.
#include "shell/pages/MeasTimePageCore.h"
#include "shell/pages/WaveDspPageCore.h"
#include "sound/SheetSettings.h"

inline void LinkCaptureAndWaveformPages(SheetSettings& s, MeasTimePageCore& capture, WaveDspPageCore& waveform)
{
    s.CaptureIndexLink = &capture.m_CaptureIndex;
    s.WaveRangeLink = &waveform.m_Width;
}
