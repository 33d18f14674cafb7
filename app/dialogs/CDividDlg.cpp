/*
 * Asks for the channel to split off, the base name of the output and whether to normalize. DoModal
 * copies the members to the controls, and OK copies them back without checking them.
 */
#include "app/dialogs/CDividDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/MessageBox.h"
#include "app/dialogs/DialogData.h"
#include "app/DialogLayouts.h"
#include "app/CPexamonApp.h"

namespace {
constexpr int kAnyFile = -1;   // the prompt's type for a name of no given extension
}

CDividDlg::CDividDlg()
{
    LoadDialogLayouts();
    wxXmlResource::Get()->LoadDialog(this, wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "IDD_DIVID");
    m_checkNormalize = XRCCTRL(*this, "IDC_NORMALIZE", wxCheckBox);
    m_editBase = XRCCTRL(*this, "IDC_BASE_NAME", wxTextCtrl);
    m_radio1 = XRCCTRL(*this, "IDC_SPLIT_CH1", wxRadioButton);
    m_radio2 = XRCCTRL(*this, "IDC_SPLIT_CH2", wxRadioButton);
    Bind(wxEVT_BUTTON, &CDividDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDividDlg::OnBrowse, this, XRCID("IDC_BROWSE"));
}

int CDividDlg::DoModal()
{
    m_checkNormalize->SetValue(m_bNormalize != 0);
    SetFieldText(m_editBase, m_strBaseName);
    // Any channel value other than 1 selects the first button, so one of the two is always set.
    m_radio1->SetValue(m_nChannel != 1);
    m_radio2->SetValue(m_nChannel == 1);
    Centre();
    return ShowModal() == wxID_OK ? platform::IDOK : platform::IDCANCEL;
}

void CDividDlg::OnBrowse(wxCommandEvent&)
{
    // The name passes through the member to the prompt and back to the edit. The member therefore
    // changes even if the dialog is cancelled later, so callers should use it only after IDOK.
    m_strBaseName = GetFieldText(m_editBase);
    CPexamonApp::PromptFileName(m_strBaseName, kAnyFile);
    SetFieldText(m_editBase, m_strBaseName);
}

void CDividDlg::OnOK(wxCommandEvent&)
{
    m_bNormalize = m_checkNormalize->GetValue() ? 1 : 0;
    m_strBaseName = GetFieldText(m_editBase);
    // The channel is stored counting from zero: 0 for the first button, 1 for the second.
    m_nChannel = m_radio2->GetValue() ? 1 : 0;
    EndModal(wxID_OK);
}
