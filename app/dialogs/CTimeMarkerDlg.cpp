/*
 * Joins the marker logic of TimeMarkerCore to a wxWidgets window. The constructor loads the
 * layout, connects controls and events and then fills the lists; the close box and Cancel both end
 * in Close, which tells the host and destroys the window.
 */
#include "app/dialogs/CTimeMarkerDlg.h"

#include <wx/xrc/xmlres.h>

#include "app/pages/ControlEvents.h"
#include "app/DialogLayouts.h"

CTimeMarkerDlg::CTimeMarkerDlg(wxWindow* owner, TimeMarkerHost* host) : m_pHost(host)
{
    LoadDialogLayouts();
    wxXmlResource::Get()->LoadDialog(this, owner, "IDD_TIME_MARKER");
    SetHost(host);
    m_controls = std::make_unique<WindowControls>(this);
    AttachControls(m_controls.get());
    BindControlEvents(this, *this);
    // The rows are fixed-width fields: they line up in a fixed-width face.
    wxFont rows(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE).FaceName("DejaVu Sans Mono"));
    for (const char* id : kListIds)
        if (wxWindow* list = FindWindow(id))
            list->SetFont(rows);
    Bind(wxEVT_CLOSE_WINDOW, &CTimeMarkerDlg::OnClose, this);
    Bind(wxEVT_BUTTON, &CTimeMarkerDlg::OnCancel, this, wxID_CANCEL);
    // Comes after AttachControls, since it fills the lists through the controls.
    TimeMarkerCore::OnInitDialog();
    Fit();
}

void CTimeMarkerDlg::OnClose(wxCloseEvent&)
{
    Close();
}

void CTimeMarkerDlg::OnCancel(wxCommandEvent&)
{
    Close();
}

void CTimeMarkerDlg::Close()
{
    AttachControls(nullptr);
    if (m_pHost)
        m_pHost->DialogClosed();
    // A modeless window ends no modal loop, so it has to destroy itself.
    Destroy();
}
