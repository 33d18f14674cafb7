#include "platform/profile/Profile.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <locale.h>
#include <unistd.h>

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
    Load();
}

// Values are stored as they are, with backslash, line feed and carriage return escaped so that
// every value stays on its line.
static std::string Escape(const std::string& v)
{
    std::string out;
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

static std::string Unescape(const std::string& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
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

void Profile::Load()
{
    m_sections.clear();
    std::ifstream in(m_path, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            m_sections[section];
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        m_sections[section][Trim(line.substr(0, eq))] = Unescape(line.substr(eq + 1));
    }
}

bool Profile::Save() const
{
    if (m_path.empty())
        return false;
    std::error_code ec;
    std::filesystem::path file(m_path);
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside the file and renamed over it, so a crash never leaves half a profile.
    std::string tmp = m_path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const auto& [name, keys] : m_sections) {
            out << '[' << name << "]\n";
            for (const auto& [key, value] : keys)
                out << key << '=' << Escape(value) << '\n';
            out << '\n';
        }
        out.flush();
        if (!out) {
            out.close();
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), m_path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::string Profile::GetString(const std::string& section, const std::string& key, const std::string& def) const
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return def;
    auto k = s->second.find(key);
    return k == s->second.end() ? def : k->second;
}

int Profile::GetInt(const std::string& section, const std::string& key, int def) const
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    auto s = m_sections.find(section);
    if (s == m_sections.end())
        return def;
    auto k = s->second.find(key);
    if (k == s->second.end())
        return def;
    // Like the registry profile: a stored text that is no number reads as 0.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(k->second.c_str(), &end, 10);
    if (end == k->second.c_str())
        return 0;
    return static_cast<int>(static_cast<unsigned long long>(v) & 0xFFFFFFFFull);
}

bool Profile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_path.empty())
        return false;
    m_sections[section][key] = value;
    return Save();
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
