#include "platform/profile/Profile.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <locale>
#include <random>
#include <sstream>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui/MessageBox.h"

namespace platform {

Profile& Profile::Instance()
{
    static Profile profile;
    return profile;
}

std::string ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config";
}

void Profile::SetKey(const std::string& key)
{
    SetFile(ConfigFolder() + "/" + key + ".ini");
}

void Profile::SetFile(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_path = path;
    m_seen.clear();
    m_changed.clear();
    m_filled.clear();
    m_lists.clear();
    m_holds = 0;
    m_failureTold = false;
    Load();
    if (path.empty())
        return;
    // Settings that could not be kept should be known now, not found missing at the next start.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (access((folder.empty() ? "." : folder.c_str()), W_OK) != 0 || (access(path.c_str(), F_OK) == 0 && access(path.c_str(), W_OK) != 0))
        TellFailureOnce(folder.empty() ? path : folder.string());
}

// The blanks that end a value (a folder "rec ", a face name): a line is read without the blanks
// around it, so these are written as \s and \t.
static size_t TrailingBlanks(const std::string& v)
{
    const size_t last = v.find_last_not_of(" \t");
    return last == std::string::npos ? v.size() : v.size() - last - 1;
}

// Values are stored as they are, with backslash, line feed and carriage return escaped so that
// every value stays on its line, and the blanks at its end escaped so that they stay in it.
static std::string Escape(const std::string& v)
{
    std::string out;
    const size_t blanksFrom = v.size() - TrailingBlanks(v);
    for (size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (i >= blanksFrom) out += c == ' ' ? "\\s" : "\\t";
        else out += c;
    }
    return out;
}

// \s and \t are blanks only in the run that ends the value, where Escape puts them: elsewhere
// they read as before, as the letter, in a file that another writer left.
static bool EndingBlankEscapes(const std::string& v, size_t from)
{
    for (size_t i = from; i < v.size(); i += 2)
        if (v[i] != '\\' || i + 1 >= v.size() || (v[i + 1] != 's' && v[i + 1] != 't'))
            return false;
    return true;
}

static std::string Unescape(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const bool blank = EndingBlankEscapes(v, i);
            char n = v[++i];
            out += blank ? (n == 's' ? ' ' : '\t') : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

static std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

namespace {

Profile::Sections ReadSections(const std::string& path)
{
    Profile::Sections sections;
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            sections[section];
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        sections[section][Trim(line.substr(0, eq))] = Unescape(line.substr(eq + 1));
    }
    return sections;
}

// The file a write lands in: the target of a symlinked profile (of a chain of them), also when
// the target does not exist yet.
std::filesystem::path WriteTarget(const std::string& path)
{
    std::filesystem::path p(path);
    std::error_code ec;
    for (int depth = 0; depth < 40 && std::filesystem::is_symlink(p, ec); ++depth) {
        std::filesystem::path to = std::filesystem::read_symlink(p, ec);
        if (ec)
            break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

// Held on the profile's folder across read, merge and rename, so that two processes' writes
// follow one another; the folder, unlike the file, stays the same object across the rename.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : m_fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd;
};

} // namespace

void Profile::Load()
{
    m_sections = ReadSections(m_path);
}

void Profile::TellFailureOnce(const std::string& where)
{
    if (m_failureTold)
        return;
    m_failureTold = true;
    ShowMessage("設定を保存できません。\n" + where + " に書き込めませんでした。\n変更した設定は次回の起動時には戻ります。",
                std::string(), MB_OK | MB_ICONWARNING);
}

namespace {

// Creates the temporary copy beside the file under a name nobody can foresee, never through a
// link and never over something that stands there, with its final mode from the start.
int CreateTemporary(const std::string& file, mode_t mode, std::string& name)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = file + ".";
        for (int i = 0; i < 10; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            // The umask narrowed what open made; the copy takes exactly the file's mode.
            if (::fchmod(fd, mode) != 0) {
                ::close(fd);
                ::unlink(name.c_str());
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool Profile::Save()
{
    if (m_path.empty())
        return false;
    const std::filesystem::path target = WriteTarget(m_path);
    std::error_code ec;
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    const std::string file = target.string();
    FolderLock lock(target.parent_path().string());

    // What other processes wrote since this one loaded stays; only our own changes replace it.
    Sections merged = ReadSections(file);
    for (const auto& [section, key] : m_changed)
        merged[section][key] = m_sections[section][key];
    for (const auto& [section, key] : m_filled)
        merged[section].try_emplace(key, m_sections[section][key]);
    for (const auto& [where, list] : m_lists)
        ApplyList(merged[where.first], where.second, list);

    std::string text;
    for (const auto& [name, keys] : merged) {
        text += '[' + name + "]\n";
        for (const auto& [key, value] : keys)
            text += key + '=' + Escape(value) + '\n';
        text += '\n';
    }

    struct stat st;
    // A new profile holds the user's own settings: nobody else reads it.
    const mode_t mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    // Written beside the file and renamed over it, so a crash never leaves half a profile.
    std::string tmp;
    const int fd = CreateTemporary(file, mode, tmp);
    if (fd < 0) {
        TellFailureOnce(target.parent_path().string());
        return false;
    }
    const bool written = WriteAll(fd, text);
    if (::close(fd) != 0 || !written || std::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        TellFailureOnce(file);
        return false;
    }
    m_sections = std::move(merged);
    m_changed.clear();
    m_filled.clear();
    m_lists.clear();
    return true;
}

void Profile::ApplyList(std::map<std::string, std::string>& keys, const std::string& prefix, const ListMerge& merge)
{
    std::vector<std::string> list;
    const auto take = [&](const std::string& entry) {
        if (!entry.empty() && static_cast<int>(list.size()) < merge.count &&
            std::find(list.begin(), list.end(), entry) == list.end())
            list.push_back(entry);
    };
    for (const std::string& entry : merge.front)
        take(entry);
    for (int i = 1; i <= merge.count; ++i) {
        auto stored = keys.find(prefix + std::to_string(i));
        if (stored != keys.end() && !merge.removed.count(stored->second))
            take(stored->second);
    }
    for (int i = 1; i <= merge.count; ++i)
        keys[prefix + std::to_string(i)] = static_cast<size_t>(i) <= list.size() ? list[static_cast<size_t>(i) - 1] : std::string();
}

bool Profile::SaveUnlessHeld()
{
    if (m_holds > 0 || (m_changed.empty() && m_filled.empty() && m_lists.empty()))
        return true;
    return Save();
}

void Profile::Hold()
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    ++m_holds;
}

bool Profile::Release()
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_holds == 0)
        return true;
    --m_holds;
    return m_path.empty() || SaveUnlessHeld();
}

void Profile::Seen(const std::string& section, const std::string& key, const std::string& value) const
{
    if (!m_path.empty())
        m_seen[{section, key}] = value;
}

std::string Profile::GetString(const std::string& section, const std::string& key, const std::string& def) const
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    auto s = m_sections.find(section);
    const std::string* stored = nullptr;
    if (s != m_sections.end()) {
        auto k = s->second.find(key);
        if (k != s->second.end())
            stored = &k->second;
    }
    const std::string& value = stored ? *stored : def;
    Seen(section, key, value);
    return value;
}

int Profile::GetInt(const std::string& section, const std::string& key, int def) const
{
    const std::string text = GetString(section, key, std::to_string(def));
    // Like the registry profile: a stored text that is no number reads as 0.
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str())
        return 0;
    return static_cast<int>(static_cast<unsigned long long>(v) & 0xFFFFFFFFull);
}

bool Profile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_path.empty())
        return false;
    const Key k{section, key};
    auto seen = m_seen.find(k);
    const bool unchanged = seen != m_seen.end() && seen->second == value && !m_changed.count(k);
    m_seen[k] = value;
    auto& keys = m_sections[section];
    if (!unchanged) {
        keys[key] = value;
        m_changed.insert(k);
    } else if (keys.try_emplace(key, value).second) {
        m_filled.insert(k);
    }
    return SaveUnlessHeld();
}

bool Profile::MergeList(const std::string& section, const std::string& prefix, int count, const std::vector<std::string>& front,
                        const std::set<std::string>& removed)
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_path.empty())
        return false;
    if (front.empty() && removed.empty()) {
        // Nothing of this process's own: the list stays as the file holds it, as an unchanged
        // value does, and only slots that the file lacks are filled in.
        m_lists.erase({section, prefix});
        auto& keys = m_sections[section];
        for (int i = 1; i <= count; ++i)
            if (keys.try_emplace(prefix + std::to_string(i)).second)
                m_filled.insert({section, prefix + std::to_string(i)});
        return SaveUnlessHeld();
    }
    ListMerge& merge = m_lists[{section, prefix}];
    merge = ListMerge{count, front, removed};
    ApplyList(m_sections[section], prefix, merge);
    return SaveUnlessHeld();
}

bool Profile::WriteInt(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

std::string Profile::FormatDouble(const char* printfFormat, double value)
{
    char buf[512];
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    locale_t old = uselocale(c);
    std::snprintf(buf, sizeof buf, printfFormat, value);
    uselocale(old);
    freelocale(c);
    return buf;
}

double Profile::ParseDouble(const std::string& text)
{
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    locale_t old = uselocale(c);
    double v = std::strtod(text.c_str(), nullptr);
    uselocale(old);
    freelocale(c);
    return v;
}

} // namespace platform
