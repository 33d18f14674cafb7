#pragma once
// A modal sheet of settings pages with the rules the pages rely on: a page is set up when its
// tab is first shown and activated each time it is shown; leaving a tab, and OK, ask the shown
// page to read its controls back and check them, and a refusal keeps that page shown; Cancel
// asks nothing. The pages' values stay in the pages: the sheet's owner stores them after OK.
#include <string>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/propdlg.h>

#include "app/pages/CPropertyPage.h"

class CPropertySheet : public wxPropertySheetDialog {
public:
    CPropertySheet(wxWindow* parent, const std::string& caption, int startPage);

    // Adds a page's tab; the tab order is the order of the calls.
    void AddPage(CPropertyPage& page);
    // Shows the sheet on its start page (an index out of range shows the first) and returns
    // wxID_OK or wxID_CANCEL.
    int ShowModal() override;

    int GetActiveIndex() const;
    CPropertyPage* GetPage(int index) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The index of the page that was shown when the sheet ended.
    int LastActiveIndex() const { return m_lastActive; }

private:
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void End(int result);
    void FitTabs();

    std::vector<CPropertyPage*> m_pages;
    int m_startPage;
    int m_lastActive = 0;
};
