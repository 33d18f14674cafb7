#pragma once
// Page setup: the print margins in hundredths of a millimetre (GTK's own page setup has no
// margins) and, through GTK's dialog, the paper of the application's printer settings.
#include <wx/dialog.h>

#include "display/GraphOutput.h"

class wxTextCtrl;

class CMarginDlg : public wxDialog {
public:
    static constexpr int kMaxMargin = 10000;   // 10 cm

    CMarginDlg();
    int DoModal();
    void OnOK(wxCommandEvent& event);
    void OnPaper(wxCommandEvent& event);

    MarginRect m_rcMargin;   // hundredths of a millimetre

private:
    wxTextCtrl* m_edit[4];
};

// The page setup command on margins kept in twips: shown rounded to tenths of a millimetre,
// stored back from what was confirmed. True when confirmed (the caller stores the margins).
bool EditPrintMargins(MarginRect& marginTwips);
