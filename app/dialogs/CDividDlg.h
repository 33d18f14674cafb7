#pragma once
// The options of the split at markers: normalisation, the base name and the channel.
#include <string>

#include <wx/dialog.h>

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

class CDividDlg : public wxDialog {
public:
    CDividDlg();
    int DoModal();
    void OnOK(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);

    int m_bNormalize = 0;
    std::string m_strBaseName;
    int m_nChannel = -1;   // 0 channel 1, 1 channel 2

private:
    wxCheckBox* m_checkNormalize;
    wxTextCtrl* m_editBase;
    wxRadioButton* m_radio1;
    wxRadioButton* m_radio2;
};
