#pragma once
// The program's stored settings: one INI file per program, sections and keys exactly as the
// program names them. Takes the place of the registry profile of the original platform.
// Several processes may share the file: each write takes the file as it is on disk, replaces
// only the keys this process changed and keeps the file's mode; a symlinked profile is written
// through to its target. A key written with the value this process last read or wrote is no
// change: it goes into the file only where the file lacks it, so another process's change of it
// stays.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

    // A list kept under numbered keys (prefix + "1" to prefix + count, empty values past its end)
    // that several processes change: at the write, the entries given as front go before the list
    // that the file holds then, the entries given as removed are left out of that, no entry
    // stands twice and the list keeps at most count entries. With neither, the file's list stays
    // as it is. A later call for the same keys takes the place of this one.
    bool MergeList(const std::string& section, const std::string& prefix, int count, const std::vector<std::string>& front,
                   const std::set<std::string>& removed);

    // Writes made between Hold and the matching Release stay in memory; the outermost Release
    // puts them all into the file with one read and one write. Release returns whether that
    // write succeeded (true when there was nothing to write or an outer hold remains).
    void Hold();
    bool Release();
    // Holds the profile's writes for a scope.
    class Batch {
    public:
        Batch() { Instance().Hold(); }
        ~Batch()
        {
            if (!m_released)
                Instance().Release();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool Release()
        {
            m_released = true;
            return Instance().Release();
        }

    private:
        bool m_released = false;
    };

    // Doubles in the C locale whatever LC_NUMERIC says.
    static std::string FormatDouble(const char* printfFormat, double value);
    static double ParseDouble(const std::string& text);   // text that is no number gives 0

    // The first write that fails (or a folder found unwritable when the profile is bound) is
    // told to the user once; later failures of this process are not told again.
    bool WriteFailureTold() const { return m_failureTold; }

    using Sections = std::map<std::string, std::map<std::string, std::string>>;

private:
    Profile() = default;
    using Key = std::pair<std::string, std::string>;
    struct ListMerge {
        int count = 0;
        std::vector<std::string> front;
        std::set<std::string> removed;
    };
    void Load();
    static void ApplyList(std::map<std::string, std::string>& keys, const std::string& prefix, const ListMerge& merge);
    bool Save();
    bool SaveUnlessHeld();
    void Seen(const std::string& section, const std::string& key, const std::string& value) const;
    void TellFailureOnce(const std::string& where);

    mutable std::recursive_mutex m_lock;
    std::string m_path;
    Sections m_sections;
    // Per key, the value this process last read or wrote: what its own objects hold.
    mutable std::map<Key, std::string> m_seen;
    std::set<Key> m_changed;   // changed here, not yet on disk
    std::set<Key> m_filled;    // written unchanged, to be added only where the file lacks them
    std::map<Key, ListMerge> m_lists;   // by section and key prefix, not yet on disk
    int m_holds = 0;
    bool m_failureTold = false;
};

// The XDG config folder: $XDG_CONFIG_HOME, else ~/.config.
std::string ConfigFolder();

} // namespace platform
