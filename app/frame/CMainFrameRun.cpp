// What the main frame does about the sound that runs: the auto-stop timer and the close.
#include "app/frame/CMainFrame.h"

#include <wx/utils.h>

#include "app/view/CPexamonView.h"
#include "app/CPexamonApp.h"
#include "app/document/CPexamonDoc.h"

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
    if (CPexamonDoc* doc = CPexamonApp::m_pDoc) {
        if (doc->StopAll())
            wxMilliSleep(kStopWaitMs);
        // The stopped recording's question was closed without an answer: the program stays.
        if (doc->SaveCancelled() && event.CanVeto()) {
            event.Veto();
            return;
        }
    }
    m_timer.Stop();
    if (!m_docManager->Clear(!event.CanVeto())) {
        m_timer.Start(kTimerMs);
        event.Veto();
        return;
    }
    Destroy();
}
