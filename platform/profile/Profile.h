#pragma once
// The program's stored settings: one INI file per program, sections and keys exactly as the
// program names them. Takes the place of the registry profile of the original platform.
// Several processes may share the file: each write takes the file as it is on disk, replaces
// only the keys this process wrote and keeps the file's mode; a symlinked profile is written
// through to its target.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace platform {

class Profile {
public:
    // The profile of this process. Until SetKey or SetFile is called it holds nothing and writes nothing.
    static Profile& Instance();

    // Binds the profile to "<XDG config folder>/<key>.ini" (for example "Pexamon Ver.8.3").
    void SetKey(const std::string& key);
    // Binds the profile to an explicit file (tests point it at a temporary file).
    void SetFile(const std::string& path);
    const std::string& FilePath() const { return m_path; }

    int GetInt(const std::string& section, const std::string& key, int def) const;
    std::string GetString(const std::string& section, const std::string& key, const std::string& def) const;
    bool WriteInt(const std::string& section, const std::string& key, int value);
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

    // Doubles in the C locale whatever LC_NUMERIC says.
    static std::string FormatDouble(const char* printfFormat, double value);
    static double ParseDouble(const std::string& text);   // text that is no number gives 0

    // The first write that fails (or a folder found unwritable when the profile is bound) is
    // told to the user once; later failures of this process are not told again.
    bool WriteFailureTold() const { return m_failureTold; }

    using Sections = std::map<std::string, std::map<std::string, std::string>>;

private:
    Profile() = default;
    void Load();
    bool Save();
    void TellFailureOnce(const std::string& where);

    mutable std::recursive_mutex m_lock;
    std::string m_path;
    Sections m_sections;
    std::set<std::pair<std::string, std::string>> m_changed;   // written here, not yet on disk
    bool m_failureTold = false;
};

// The XDG config folder: $XDG_CONFIG_HOME, else ~/.config.
std::string ConfigFolder();

} // namespace platform
