#pragma once
// What the sound engine needs of the application around it: the main frame's status line and
// position slider, the machine's FFT speed, the document's stop and the view's redraw. The
// application gives the engine one of these; without it the engine runs on its own (tests,
// tools) and these do nothing.
#include <cstdint>
#include <string>

class EngineHost {
public:
    virtual ~EngineHost() = default;

    // The message pane of the main frame's status bar.
    virtual void SetStatusText(const std::string& /*text*/) {}
    // The main frame's position slider (CSliderCtrl2::SetRange, CSliderCtrl2::SetPos).
    virtual void SetSliderRange(int64_t /*min*/, int64_t /*max*/, bool /*redraw*/) {}
    virtual void SetSliderPos(int64_t /*pos*/) {}
    // CMainFrame::m_nFFTSpeed: 32768-point transforms per second, at least 1. While the start-up
    // test still runs, a count of at least `enough` reached so far may stand for it: a caller whose
    // answer is the same for every count from `enough` on need not wait for the end of the test.
    virtual int FFTSpeed(int /*enough*/) const { return kUnmeasuredFFTSpeed; }
    // CPexamonDoc::StopAll, the document's stop of whatever runs.
    virtual int StopAll() { return 0; }
    // Redraws the view (after the natural end of playback).
    virtual void InvalidateView() {}

    // Fast enough that no buffer setting is capped.
    static constexpr int kUnmeasuredFFTSpeed = 1000;
};
