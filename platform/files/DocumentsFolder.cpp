/*
 * Tries candidates in order: the environment variable, the entry in user-dirs.dirs, then the home
 * folder. The first two count only if they name an existing folder; the home folder is returned
 * unchecked.
 */
#include "platform/files/DocumentsFolder.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile/Profile.h"

namespace platform {

static std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    // An empty HOME is treated like an unset one, and the password database is asked instead.
    if (home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

static bool IsFolder(const std::string& p)
{
    struct stat st;
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// user-dirs.dirs holds shell assignments such as XDG_DOCUMENTS_DIR="$HOME/Documents".
static std::string FromUserDirs(const std::string& home)
{
    std::ifstream in(ConfigFolder() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    std::string found;
    while (std::getline(in, line)) {
        size_t b = line.find_first_not_of(" \t");
        // Comment lines and other keys fail this comparison, because the key must start at the
        // first non-blank character.
        if (b == std::string::npos || line.compare(b, key.size(), key) != 0)
            continue;
        std::string v = line.substr(b + key.size());
        while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t'))
            v.pop_back();
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        // With home /home/u, $HOME/Documents loses its first 5 characters and becomes
        // /home/u/Documents; the braced form loses 7.
        if (v.compare(0, 5, "$HOME") == 0)
            v = home + v.substr(5);
        else if (v.compare(0, 7, "${HOME}") == 0)
            v = home + v.substr(7);
        found = v;   // the last assignment wins, as in the shell
    }
    return found;
}

std::string DocumentsFolder()
{
    std::string home = HomeFolder();
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && IsFolder(env))
        return env;
    // Empty when the file or the entry is absent, which IsFolder rejects.
    std::string dirs = FromUserDirs(home);
    // xdg-user-dirs sets a folder to $HOME itself when it is disabled: that is fine too.
    if (IsFolder(dirs))
        return dirs;
    return home;
}

} // namespace platform
