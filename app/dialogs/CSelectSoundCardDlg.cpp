/*
 * Lets the user pick one playback and one recording device from two lists. DoModal fills both
 * lists from the name arrays and preselects the current choices; OnOK writes the selected rows
 * back, so a cancelled dialog leaves the choices unchanged.
 */
#include "app/dialogs/CSelectSoundCardDlg.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/MessageBox.h"
#include "app/DialogLayouts.h"

CSelectSoundCardDlg::CSelectSoundCardDlg()
{
    LoadDialogLayouts();
    wxXmlResource::Get()->LoadDialog(this, wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "IDD_SELECT_SOUNDCARD");
    m_listRecord = XRCCTRL(*this, "IDC_RECORD_LIST", wxListBox);
    m_listPlay = XRCCTRL(*this, "IDC_PLAY_LIST", wxListBox);
    Bind(wxEVT_BUTTON, &CSelectSoundCardDlg::OnOK, this, wxID_OK);
}

int CSelectSoundCardDlg::DoModal()
{
    auto fill = [](wxListBox* list, const std::string* names, int count, int choice) {
        list->Clear();
        // The count is held to the size of the name arrays: 12 is read as 10 and a negative count
        // as an empty list.
        count = std::clamp(count, 0, kMaxNames);
        for (int i = 0; i < count; i++)
            list->Append(wxString::FromUTF8(names[i]));
        // A choice outside the filled rows leaves the list without a selection.
        if (choice >= 0 && choice < count)
            list->SetSelection(choice);
    };
    fill(m_listPlay, m_strPlayNames, m_nPlayCount, m_nPlayChoice);
    fill(m_listRecord, m_strRecordNames, m_nRecordCount, m_nRecordChoice);
    Centre();
    return ShowModal() == wxID_OK ? platform::IDOK : platform::IDCANCEL;
}

void CSelectSoundCardDlg::OnOK(wxCommandEvent&)
{
    m_nPlayChoice = m_listPlay->GetSelection();     // wxNOT_FOUND is -1
    m_nRecordChoice = m_listRecord->GetSelection();
    EndModal(wxID_OK);
}
