/*
 * Asks for the blank level and the shortest blank time, showing the members in the edits and
 * taking them back on OK only when both numbers are in range.
 */
#include "app/dialogs/CAutoBlankDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/MessageBox.h"
#include "app/dialogs/DialogData.h"
#include "app/DialogLayouts.h"

CAutoBlankDlg::CAutoBlankDlg()
{
    LoadDialogLayouts();
    wxXmlResource::Get()->LoadDialog(this, wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "IDD_AUTO_BLANK");
    m_editLevel = XRCCTRL(*this, "IDC_BLANK_LEVEL", wxTextCtrl);
    m_editTime = XRCCTRL(*this, "IDC_BLANK_TIME", wxTextCtrl);
    Bind(wxEVT_BUTTON, &CAutoBlankDlg::OnOK, this, wxID_OK);
}

int CAutoBlankDlg::DoModal()
{
    WriteIntField(m_editLevel, m_nLevel);
    WriteIntField(m_editTime, m_nTime);
    Centre();
    return ShowModal() == wxID_OK ? platform::IDOK : platform::IDCANCEL;
}

void CAutoBlankDlg::OnOK(wxCommandEvent&)
{
    // Both values go through locals, so a refused time does not leave a new level in the members.
    int level, time;
    if (!ReadIntField(m_editLevel, -100, 0, level) || !ReadIntField(m_editTime, 1, 100000, time))
        return;
    m_nLevel = level;
    m_nTime = time;
    EndModal(wxID_OK);
}
