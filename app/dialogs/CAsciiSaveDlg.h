#pragma once
// The options of the spectrum text export: the file, the frequency range and the decimals.
#include <string>

#include <wx/dialog.h>

class wxSpinEvent;
class wxTextCtrl;

class CAsciiSaveDlg : public wxDialog {
public:
    static constexpr int kMaxFreq = 96000;
    static constexpr int kMaxPlaces = 5;

    CAsciiSaveDlg();
    int DoModal();

    int m_nSamplingRate = 0;
    std::string m_strFileName;
    int m_nFreqMax = 0;
    int m_nFreqMin = 0;
    int m_nFreqPlace = 0;
    int m_nIntPlace = 0;

    // The OK rules on the members: clamped to half the rate and ordered; true when the range
    // is not empty. Without a rate the user is told why nothing can be saved; an empty range
    // keeps the dialog open without a word.
    bool CheckRange();
    void OnOK(wxCommandEvent& event);
    void OnChangeFileName(wxCommandEvent& event);

private:
    bool ReadControls();
    void WriteControls();
    void OnSpin(wxSpinEvent& event);

    // The name the user last agreed to overwrite in the file button's chooser, empty until then:
    // OK does not ask about that name again.
    std::string m_strConfirmedName;

    wxTextCtrl* m_editFile;
    wxTextCtrl* m_editMax;
    wxTextCtrl* m_editMin;
    wxTextCtrl* m_editFreqPlace;
    wxTextCtrl* m_editIntPlace;
};
