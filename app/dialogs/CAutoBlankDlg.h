#pragma once
// The level and the minimum length of the blank detection.
#include <wx/dialog.h>

class wxTextCtrl;

class CAutoBlankDlg : public wxDialog {
public:
    CAutoBlankDlg();
    int DoModal();
    void OnOK(wxCommandEvent& event);

    int m_nLevel = 0;   // dB, -100 .. 0
    int m_nTime = 0;    // ms, 1 .. 100000

private:
    wxTextCtrl* m_editLevel;
    wxTextCtrl* m_editTime;
};
