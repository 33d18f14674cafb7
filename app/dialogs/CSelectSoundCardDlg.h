/*
 * Declares a modal dialog whose caller sets names, counts and choices before DoModal and reads the
 * choices afterwards.
 */
#pragma once
// The choice of the playback and the recording device.
#include <string>

#include <wx/dialog.h>

class wxListBox;

class CSelectSoundCardDlg : public wxDialog {
public:
    static constexpr int kMaxNames = 10;

    CSelectSoundCardDlg();
    int DoModal();
    void OnOK(wxCommandEvent& event);

    int m_nPlayCount = 0;
    int m_nRecordCount = 0;
    // An index into the play names, -1 for none.
    int m_nPlayChoice = -1;
    int m_nRecordChoice = -1;
    std::string m_strPlayNames[kMaxNames];
    std::string m_strRecordNames[kMaxNames];
    wxListBox* m_listRecord;
    wxListBox* m_listPlay;
};
