// What the main frame does about the sound that runs: the auto-stop timer and the close.
#include "shell/CMainFrame.h"

#include "shell/CPexamonApp.h"

void CMainFrame::OnTimer(wxTimerEvent&)
{
    UpdateIndicators();
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    m_timer.Stop();
    if (!m_docManager->Clear(!event.CanVeto())) {
        m_timer.Start(kTimerMs);
        event.Veto();
        return;
    }
    Destroy();
}
