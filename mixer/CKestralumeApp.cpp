/*
 * Runs the mixer from start to exit around one modal dialog. OnInit only queues InitInstance,
 * which checks the system version, opens the instance channel, loads the resources and shows the
 * dialog, after which the main loop is left. A close request arriving over the channel either ends
 * the running dialog or is kept in m_bCloseRequested.
 */
#include "mixer/CKestralumeApp.h"

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

#include "mixer/CKestralumeDlg.h"
#include "platform/ui/MessageBox.h"
#include "shared/COwnerDrawButton.h"
#include "shared/OSVersion.h"

extern void InitKestralumeResources();

namespace {
constexpr int kFirstVersionWithEndpoints = 6;
}

bool CKestralumeApp::OnInit()
{
    SetAppName("Kestralume");
    platform::SetDefaultCaption("Kestralume");
    // Message boxes need the running event loop, so the start-up runs from inside it.
    CallAfter([this] {
        InitInstance();
        ExitMainLoop();
    });
    return true;
}

bool CKestralumeApp::InitInstance()
{
    int major = 0, minor = 0;
    GetOSVersionA(major, minor);
    if (major < kFirstVersionWithEndpoints) {
        platform::ShowMessage("This program can't run on Windows XP. This program can run on OS after Windows VISTA.",
                              std::string(), platform::MB_OK);
        return false;
    }
    m_nDefaultDevice = -1;
    m_bPlayback = argc > 1 ? 0 : 1;
    CreateInstanceWindow();
    LoadResources();

    CKestralumeDlg dlg(*this);
    SetTopWindow(&dlg);
    // A request that came before the dialog was modal could not end it, so it is honoured here by
    // not showing it.
    if (!m_bCloseRequested)
        dlg.ShowModal();
    m_pDialog = nullptr;
    SetTopWindow(nullptr);
    return false;
}

bool CKestralumeApp::CreateInstanceWindow()
{
    m_instanceChannel = std::make_unique<platform::InstanceChannel>();
    // CallAfter queues the request for the event loop, so it is handled on the UI thread whichever
    // thread the channel calls from.
    return m_instanceChannel->Open(kInstanceName, [this] { CallAfter(&CKestralumeApp::OnCloseRequest); });
}

void CKestralumeApp::OnCloseRequest()
{
    // EndModal needs a running modal loop; without one the flag is left for InitInstance to read.
    if (!m_pDialog || !m_pDialog->IsModal()) {
        m_bCloseRequested = true;
        return;
    }
    // A modal loop ends only from the innermost one outward: close the about box first; the
    // level dialog ends itself once that box's loop has returned.
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = wxDynamicCast(window, wxDialog);
        if (dialog && dialog != m_pDialog && dialog->IsModal()) {
            m_bCloseRequested = true;
            dialog->EndModal(wxID_CANCEL);
            return;
        }
    }
    m_pDialog->EndModal(wxID_CANCEL);
}

void CKestralumeApp::LoadResources()
{
    static bool loaded = false;
    // A second pass would register the handlers again.
    if (loaded)
        return;
    loaded = true;
    wxImage::AddHandler(new wxPNGHandler);
    wxXmlResource::Get()->InitAllHandlers();
    wxXmlResource::Get()->AddHandler(new COwnerDrawButtonXmlHandler);
    InitKestralumeResources();
}
