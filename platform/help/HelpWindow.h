#pragma once
// The help book's window. It stands beside the program as a help viewer of the desktop does:
// opened from a modal dialog it takes no grab, so the dialog still answers, and a dialog opened
// while it is up leaves it usable, so the help can be read while the dialog is filled in.
#include <memory>
#include <string>

#include <wx/frame.h>

class wxHtmlHelpData;
class wxHtmlHelpWindow;

namespace platform {

class HelpWindow : public wxFrame {
public:
    // The window over the book (a .hhp file), hidden until a topic is shown; null when the
    // book cannot be read.
    static HelpWindow* Open(const std::string& book);
    ~HelpWindow() override;

    // Shows the window at the page of the topic number, in front; false when the book has no
    // page of that number (nothing is shown then).
    bool ShowTopic(int topic);
    // The pages' own window (its title and text are the page shown).
    wxHtmlHelpWindow* Pages() const { return m_pages; }

    // A modal dialog disables every other window of the program; this one stays usable.
    bool Enable(bool enable = true) override;
    // Open or not, it never keeps the program running once the main window is gone.
    bool ShouldPreventAppExit() const override { return false; }

private:
    explicit HelpWindow(std::unique_ptr<wxHtmlHelpData> data);

    std::unique_ptr<wxHtmlHelpData> m_data;
    wxHtmlHelpWindow* m_pages = nullptr;
};

} // namespace platform
