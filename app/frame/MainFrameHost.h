#pragma once
// The main frame as the document and its engine see it: the status line's message pane, the
// position slider, the measured FFT speed and the wait cursor. It asks the application for its
// frame on every call, so it outlives the frame harmlessly (the document may go after it).
#include "sound/FrameHost.h"

class CMainFrame;

class MainFrameHost : public FrameHost {
public:
    void SetStatusText(const std::string& text) override;
    void SetSliderRange(int64_t min, int64_t max, bool redraw) override;
    void SetSliderPos(int64_t pos) override;
    int FFTSpeed(int enough) const override;
    CPexamonDoc* SliderBarDocument() const override;
    void SetSliderBarDocument(CPexamonDoc* doc) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

private:
    static CMainFrame* Frame();
};
