// What the main frame does about the sound that runs: the auto-stop timer, the close, and what
// the document and the engine show through the frame.
#include "shell/CMainFrame.h"

#include <wx/statusbr.h>
#include <wx/utils.h>

#include "display/CPexamonView.h"
#include "shell/CPexamonApp.h"
#include "shell/CSliderBar.h"
#include "sound/CPexamonDoc.h"

void CMainFrame::OnTimer(wxTimerEvent&)
{
    // The refresh thread raised the silence auto-stop; the stop itself belongs on this thread.
    CPexamonDoc* doc = CPexamonApp::m_pDoc;
    if (CPexamonApp::m_pView && doc && doc->m_Wave.m_Recording && doc->m_Wave.m_StopRequest) {
        doc->m_Wave.m_StopRequest = 0;
        wxCommandEvent stop;
        doc->OnStop(stop);
    }
    UpdateIndicators();
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    // Devices let go of their buffers a moment after the stop.
    if (CPexamonDoc* doc = CPexamonApp::m_pDoc)
        if (doc->StopAll())
            wxMilliSleep(kStopWaitMs);
    m_timer.Stop();
    if (!m_docManager->Clear(!event.CanVeto())) {
        m_timer.Start(kTimerMs);
        event.Veto();
        return;
    }
    Destroy();
}

void CMainFrame::Host::SetStatusText(const std::string& text)
{
    if (m_frame.m_wndStatusBar)
        m_frame.m_wndStatusBar->SetStatusText(wxString::FromUTF8(text), 0);
}

void CMainFrame::Host::SetSliderRange(int64_t min, int64_t max, bool redraw)
{
    if (m_frame.m_wndSliderBar && m_frame.m_wndSliderBar->m_wndSlider)
        m_frame.m_wndSliderBar->m_wndSlider->SetRange(min, max, redraw);
}

void CMainFrame::Host::SetSliderPos(int64_t pos)
{
    if (m_frame.m_wndSliderBar && m_frame.m_wndSliderBar->m_wndSlider)
        m_frame.m_wndSliderBar->m_wndSlider->SetPos(pos);
}

CPexamonDoc* CMainFrame::Host::SliderBarDocument() const
{
    return m_frame.m_wndSliderBar ? m_frame.m_wndSliderBar->m_pDoc : nullptr;
}

void CMainFrame::Host::SetSliderBarDocument(CPexamonDoc* doc)
{
    if (m_frame.m_wndSliderBar)
        m_frame.m_wndSliderBar->m_pDoc = doc;
}

void CMainFrame::Host::BeginWaitCursor()
{
    wxBeginBusyCursor();
}

void CMainFrame::Host::EndWaitCursor()
{
    wxEndBusyCursor();
}
