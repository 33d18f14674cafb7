/*
 * Passes requests for the status line, the slider, the FFT speed and the bar's document on to the
 * main frame's parts. Frame finds the window through the application; where it or the needed bar
 * is absent, setters do nothing and getters return a fallback. The wait cursor calls go straight
 * to wx and need no frame.
 */
#include "app/frame/MainFrameHost.h"

#include <wx/statusbr.h>
#include <wx/utils.h>

#include "app/frame/CMainFrame.h"
#include "app/CPexamonApp.h"
#include "app/frame/CSliderBar.h"

CMainFrame* MainFrameHost::Frame()
{
    CPexamonApp* app = CPexamonApp::Get();
    return app ? app->MainFrame() : nullptr;
}

void MainFrameHost::SetStatusText(const std::string& text)
{
    if (CMainFrame* frame = Frame(); frame && frame->m_wndStatusBar) {
        // The same line again is not drawn again.
        const wxString line = wxString::FromUTF8(text);
        if (frame->m_wndStatusBar->GetStatusText(0) != line)
            frame->m_wndStatusBar->SetStatusText(line, 0);
    }
}

void MainFrameHost::SetSliderRange(int64_t min, int64_t max, bool redraw)
{
    // The slider is tested as well as the bar, because its pointer stays null until
    // CSliderBar::Create has made it.
    if (CMainFrame* frame = Frame(); frame && frame->m_wndSliderBar && frame->m_wndSliderBar->m_wndSlider)
        frame->m_wndSliderBar->m_wndSlider->SetRange(min, max, redraw);
}

void MainFrameHost::SetSliderPos(int64_t pos)
{
    if (CMainFrame* frame = Frame(); frame && frame->m_wndSliderBar && frame->m_wndSliderBar->m_wndSlider)
        frame->m_wndSliderBar->m_wndSlider->SetPos(pos);
}

int MainFrameHost::FFTSpeed(int enough) const
{
    CMainFrame* frame = Frame();
    return frame ? frame->FFTSpeed(enough) : kUnmeasuredFFTSpeed;
}

CPexamonDoc* MainFrameHost::SliderBarDocument() const
{
    CMainFrame* frame = Frame();
    return frame && frame->m_wndSliderBar ? frame->m_wndSliderBar->m_pDoc : nullptr;
}

void MainFrameHost::SetSliderBarDocument(CPexamonDoc* doc)
{
    if (CMainFrame* frame = Frame(); frame && frame->m_wndSliderBar)
        frame->m_wndSliderBar->m_pDoc = doc;
}

void MainFrameHost::BeginWaitCursor()
{
    // wx counts nested calls, so each one needs its own EndWaitCursor before the normal cursor
    // returns.
    wxBeginBusyCursor();
}

void MainFrameHost::EndWaitCursor()
{
    wxEndBusyCursor();
}
