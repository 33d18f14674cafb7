#include "platform/ui/FileDialog.h"

#include <mutex>
#include <utility>

#include <wx/app.h>
#include <wx/filedlg.h>

namespace platform {

namespace {

std::mutex g_lock;
FileDialogPresenter g_presenter;

std::optional<std::string> WxPresent(const FileDialogRequest& r)
{
    // "*" and not "*.*" for every file: on Linux a name need not have a dot.
    wxString wildcard = wxString::FromUTF8(r.typeText) + "|" + wxString::FromUTF8(r.pattern);
    if (!r.allText.empty())
        wildcard += "|" + wxString::FromUTF8(r.allText) + "|*";
    long style = r.open ? (wxFD_OPEN | (r.mustExist ? wxFD_FILE_MUST_EXIST : 0)) : (wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    wxFileDialog dlg(wxTheApp->GetTopWindow(), wxString::FromUTF8(r.title), wxString::FromUTF8(r.folder),
                     wxString::FromUTF8(r.fileName), wildcard, style);
    if (dlg.ShowModal() != wxID_OK)
        return std::nullopt;
    std::string path(dlg.GetPath().utf8_str());
    // A save dialog adds the extension of the first filter to a name typed without one.
    if (!r.open && !r.defaultExtension.empty() && dlg.GetFilterIndex() == 0) {
        size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.find('.') == std::string::npos)
            path += "." + r.defaultExtension;
    }
    return path;
}

} // namespace

std::optional<std::string> ShowFileDialog(const FileDialogRequest& request)
{
    FileDialogPresenter p;
    {
        std::lock_guard<std::mutex> g(g_lock);
        p = g_presenter;
    }
    if (p)
        return p(request);
    // Only a GUI application shows dialogs; a console one (tools, headless tests) has none.
    if (dynamic_cast<wxApp*>(wxAppConsole::GetInstance()) && wxAppConsole::IsMainLoopRunning())
        return WxPresent(request);
    return std::nullopt;
}

FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter)
{
    std::lock_guard<std::mutex> g(g_lock);
    return std::exchange(g_presenter, std::move(presenter));
}

} // namespace platform
