#include "platform/ui/FileDialog.h"

#include <filesystem>
#include <mutex>
#include <utility>

#include <wx/app.h>
#include <wx/filedlg.h>

#include "platform/ui/MessageBox.h"

namespace platform {

namespace {

std::mutex g_lock;
FileDialogPresenter g_presenter;

constexpr const char* kOverwriteQuestion = " は既に存在します。\n上書きしますか?";

bool Exists(const std::string& path)
{
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(path, ec).type();
    return type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none;
}

// The path the dialog's choice will be written to: a save dialog adds the extension of the
// first filter to a name typed without one.
std::string WrittenPath(const FileDialogRequest& r, std::string path, int filterIndex)
{
    if (!r.open && !r.defaultExtension.empty() && filterIndex == 0) {
        size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.find('.') == std::string::npos)
            path += "." + r.defaultExtension;
    }
    return path;
}

// The toolkit would ask about the name as typed, before the extension is added, so a save
// dialog asks its overwrite question itself, about the file that will be written; No goes back
// to the dialog on that name.
bool MayOverwrite(const FileDialogRequest& r, const std::string& path)
{
    if (r.open || !Exists(path))
        return true;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return ShowMessage(name + kOverwriteQuestion, r.title, MB_YESNO | MB_ICONWARNING) == IDYES;
}

} // namespace

std::optional<std::string> ShowToolkitFileDialog(const FileDialogRequest& request)
{
    const FileDialogRequest& r = request;
    // "*" and not "*.*" for every file: on Linux a name need not have a dot.
    wxString wildcard = wxString::FromUTF8(r.typeText) + "|" + wxString::FromUTF8(r.pattern);
    if (!r.allText.empty())
        wildcard += "|" + wxString::FromUTF8(r.allText) + "|*";
    // A dialog that may name a new file is the toolkit's save dialog: its open dialog has no
    // field for a name, and takes only files that exist.
    const long style = r.open && r.mustExist ? wxFD_OPEN | wxFD_FILE_MUST_EXIST : wxFD_SAVE;
    std::string folder = r.folder, fileName = r.fileName;
    for (;;) {
        wxFileDialog dlg(wxTheApp->GetTopWindow(), wxString::FromUTF8(r.title), wxString::FromUTF8(folder),
                         wxString::FromUTF8(fileName), wildcard, style);
        if (dlg.ShowModal() != wxID_OK)
            return std::nullopt;
        const std::string path = WrittenPath(r, std::string(dlg.GetPath().utf8_str()), dlg.GetFilterIndex());
        if (MayOverwrite(r, path))
            return path;
        const size_t slash = path.rfind('/');
        folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    }
}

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
        return ShowToolkitFileDialog(request);
    return std::nullopt;
}

FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter)
{
    std::lock_guard<std::mutex> g(g_lock);
    return std::exchange(g_presenter, std::move(presenter));
}

} // namespace platform
