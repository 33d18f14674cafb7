// When the bars ask the update handlers for their buttons' states. Left to the framework, every
// event the loop handles is followed by a round of update events to every button of both bars,
// and a sound shown live brings some two hundred events a second (device buffers, repaints).
#include "app/frame/CMainFrame.h"

#include <wx/toolbar.h>

#include "app/CPexamonApp.h"
#include "app/frame/CSliderBar.h"
#include "app/document/CPexamonDoc.h"

bool CMainFrame::ChangesCommandState(const wxEvent& event)
{
    // Commands come as command events from menus, tools, accelerators, buttons and the slider;
    // the user's keys and clicks reach the view, whose handlers change modes and markers.
    const wxEventType type = event.GetEventType();
    // The asking itself comes as command events too.
    if (type == wxEVT_UPDATE_UI)
        return false;
    if (event.IsCommandEvent())
        return true;
    if (type == wxEVT_KEY_DOWN || type == wxEVT_CHAR || type == wxEVT_CLOSE_WINDOW || type == wxEVT_DESTROY ||
        type == wxEVT_ACTIVATE)
        return true;
    if (const auto* mouse = dynamic_cast<const wxMouseEvent*>(&event))
        return mouse->ButtonDown() || mouse->ButtonUp() || mouse->ButtonDClick() ||
               mouse->GetEventType() == wxEVT_MOUSEWHEEL;
    return false;
}

uint32_t CMainFrame::EngineStateKey()
{
    // The engine ends a play, a recording or a monitoring of its own (the end of the data, a
    // device error, a full disk) while it handles a device's notification, not a command.
    const CPexamonDoc* doc = CPexamonApp::m_pDoc;
    if (!doc)
        return 0;
    const CWaveWnd& w = doc->m_Wave;
    uint32_t key = 1;
    for (int bit : {w.m_Recording.load(), w.m_Monitoring.load(), w.m_Playing.load(), w.m_PlayPressed.load(),
                    w.m_Looping.load(), w.m_Paused.load(), doc->m_bLoaded})
        key = key << 1 | (bit != 0);
    return key << 2 | static_cast<uint32_t>(w.m_WaveRunState.load() & 3);
}

void CMainFrame::UpdateCommandUI()
{
    m_bCommandUIStale = false;
    m_nEngineStateKey = EngineStateKey();
    for (wxToolBar* bar : {m_wndToolBar, static_cast<wxToolBar*>(m_wndSliderBar)})
        if (bar)
            bar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
}

void CMainFrame::OnInternalIdle()
{
    // The framework's own round, now and then at most (the interval is set at creation).
    wxDocParentFrame::OnInternalIdle();
    if (m_bCommandUIStale || EngineStateKey() != m_nEngineStateKey)
        UpdateCommandUI();
}
