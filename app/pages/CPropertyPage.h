#pragma once
// The window of one settings page: its layout is made when the sheet adds the page, and set up
// (controls attached to the page's logic, initialised) when its tab is first shown. It forwards
// the events of its controls to the logic by their layout names.
//
// A page may live as a member of its sheet: it takes itself out of the sheet's book when it goes.
#include <memory>
#include <string>

#include <wx/panel.h>

#include "app/pages/PageCore.h"
#include "app/pages/WindowControls.h"

class CPropertyPage : public wxPanel {
public:
    CPropertyPage(PageCore& core, const std::string& layout, const std::string& caption);
    ~CPropertyPage() override;
    CPropertyPage(const CPropertyPage&) = delete;
    CPropertyPage& operator=(const CPropertyPage&) = delete;

    // Makes the page's window from its layout, as a page of the book. Once.
    bool CreatePage(wxWindow* book);
    const std::string& Caption() const { return m_caption; }

    bool IsSetUp() const { return m_setUp; }
    // The tab is shown: the first time the page is set up, then the page's activation step.
    void SetActive();
    // The tab is left, or OK is pressed on it: false keeps the page shown. A page never set up
    // has nothing to check.
    bool KillActive();

    PageCore& Core() { return m_core; }
    // Gives the focus back to the control whose value was refused last.
    void FocusRefusal();

protected:
    // Called once after the layout is made, for the page's own bindings.
    virtual void OnLayoutMade() {}

private:

    PageCore& m_core;
    std::string m_layout;
    std::string m_caption;
    std::unique_ptr<WindowControls> m_controls;
    bool m_setUp = false;
};
