#pragma once
// The about box of both programs: icon, name and version, edition label and two link buttons
// whose captions are the web address and the bare mail address. Each program has its own layout
// (resource name) and edition text; the link buttons and their handlers are this one code.
#include <wx/dialog.h>

#include "shared/COwnerDrawButton.h"

class CAboutDlg : public wxDialog {
public:
    // The layout names the controls "IDC_URL", "IDC_MAIL" and "IDC_EDITION".
    CAboutDlg(wxWindow* parent, const wxString& resourceName, const wxString& editionText);

    void OnInitDialog();
    void OnUrlButton(wxCommandEvent& event);
    void OnMailButton(wxCommandEvent& event);
    void OnDrawItem(CDrawItemEvent& event);

private:
    wxString m_editionText;
};
