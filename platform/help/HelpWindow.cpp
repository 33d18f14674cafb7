#include "platform/help/HelpWindow.h"

#include <wx/html/helpctrl.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "platform/ui/ToolkitCall.h"

namespace platform {

namespace {

// The toolkit's window groups (ToolkitCall.h). A modal dialog's grab holds only the windows of
// its own group: the help window gets a group of its own.
using NewWindowGroup = void* (*)();
using AddToWindowGroup = void (*)(void* group, void* window);
using Unref = void (*)(void* object);

void StandApart(wxWindow& window)
{
    static const auto newGroup = FindToolkitCall<NewWindowGroup>("gtk_window_group_new");
    static const auto add = FindToolkitCall<AddToWindowGroup>("gtk_window_group_add_window");
    static const auto unref = FindToolkitCall<Unref>("g_object_unref");
    void* handle = window.GetHandle();
    if (!newGroup || !add || !unref || !handle)
        return;
    void* group = newGroup();
    add(group, handle);   // the window keeps the group
    unref(group);
}

} // namespace

HelpWindow* HelpWindow::Open(const std::string& book)
{
    // A book that cannot be read opens nothing and says nothing.
    wxLogNull quiet;
    auto data = std::make_unique<wxHtmlHelpData>();
    if (!data->AddBook(wxString::FromUTF8(book)))
        return nullptr;
    return new HelpWindow(std::move(data));
}

HelpWindow::HelpWindow(std::unique_ptr<wxHtmlHelpData> data)
    : wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(800, 600)), m_data(std::move(data))
{
    StandApart(*this);
    m_pages = new wxHtmlHelpWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                                   wxHF_DEFAULT_STYLE | wxHF_EMBEDDED, m_data.get());
    // The window's title is the title of the page shown.
    m_pages->GetHtmlWindow()->SetRelatedFrame(this, "%s");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pages, 1, wxEXPAND);
    SetSizer(sizer);
}

HelpWindow::~HelpWindow()
{
    // The pages read the book's data to the end: they go before it.
    DestroyChildren();
}

bool HelpWindow::ShowTopic(int topic)
{
    if (!m_pages->Display(topic))
        return false;
    Show();
    Raise();
    return true;
}

bool HelpWindow::Enable(bool)
{
    return wxFrame::Enable(true);
}

} // namespace platform
