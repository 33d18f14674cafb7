/*
 * Fills a request from the caller's path and filter, shows the platform's dialog and writes the
 * choice back to path only on confirmation.
 */
#include "sound/FileDialog.h"

#include "platform/strings/StringTable.h"
#include "platform/ui/FileDialog.h"
#include "sound/Paths.h"

namespace {
constexpr unsigned kOpenTitle = 61440;
constexpr unsigned kSaveTitle = 61441;
constexpr unsigned kAllFiles = 61442;
} // namespace

int ShowFileDialog(std::string& path, const std::string& typeText, const std::string& pattern, int open)
{
    platform::FileDialogRequest r;
    r.open = open != 0;
    r.title = platform::LoadString(r.open ? kOpenTitle : kSaveTitle);
    r.folder = GetFolderPart(path);
    r.fileName = GetFileNamePart(path);
    r.typeText = typeText;
    r.pattern = pattern;
    r.allText = platform::LoadString(kAllFiles);
    // Drops the leading "*.", so "*.wav" gives "wav"; a pattern of two characters or fewer gives
    // no default extension.
    r.defaultExtension = pattern.size() > 2 ? pattern.substr(2) : std::string();
    auto chosen = platform::ShowFileDialog(r);
    if (!chosen)
        return 0;
    path = *chosen;
    return 1;
}
