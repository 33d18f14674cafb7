#pragma once
// The single-file open and save dialog. Like the message box, the presenter is replaceable so
// tests can see what would be asked and script the choice; without a presenter a wx file dialog
// is shown when a wx application runs, else the dialog counts as cancelled.
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct FileDialogRequest {
    bool open = true;                 // false: a save dialog, which asks before overwriting the file it returns
    bool mustExist = true;            // an open dialog that takes only existing files
    std::string title;
    std::string folder;               // where the dialog starts
    std::string fileName;             // the name it proposes
    std::string typeText, pattern;    // the first filter, e.g. "WAVﾌｧｲﾙ(*.wav)" and "*.wav"
    std::string allText;              // the second filter, for every file; empty: none
    std::string defaultExtension;     // added to a typed name without one, e.g. "wav"
};

using FileDialogPresenter = std::function<std::optional<std::string>(const FileDialogRequest&)>;

// The chosen path, or nothing when the user cancelled.
std::optional<std::string> ShowFileDialog(const FileDialogRequest& request);

// The toolkit's dialog itself, whatever the presenter (what the default presenter shows once
// the main loop runs).
std::optional<std::string> ShowToolkitFileDialog(const FileDialogRequest& request);

// Replaces the presenter; an empty function restores the default one. Returns the previous one.
FileDialogPresenter SetFileDialogPresenter(FileDialogPresenter presenter);

} // namespace platform
