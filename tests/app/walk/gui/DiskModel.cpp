/*
 * Reads each regular file under a root into memory and tells what differs between two such
 * readings. Take makes the disk as it stands both the current and the earlier reading; Step reads
 * again, splits the differences by what the caller allows, and moves the current reading to the
 * earlier place. Find and Before look into these two readings and never at the disk itself.
 */
#include "DiskModel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace walktest {

DiskModel::DiskModel(std::string root, std::vector<std::string> skipped) : m_root(std::move(root))
{
    for (auto& s : skipped)
        m_skipped.push_back(m_root + "/" + s);
}

DiskModel::Files DiskModel::Read() const
{
    Files files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const std::string path = it->path().string();
        if (it->is_directory(ec)) {
            // Compared as full paths, as the constructor put them together; without this the files
            // inside would be read and compared too.
            if (std::find(m_skipped.begin(), m_skipped.end(), path) != m_skipped.end())
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec))
            continue;
        std::ifstream in(path, std::ios::binary);
        files[path] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

const DiskModel::Files& DiskModel::Take()
{
    m_files = Read();
    m_before = m_files;
    m_changed.clear();
    return m_files;
}

const std::vector<uint8_t>* DiskModel::Find(const std::string& path) const
{
    auto it = m_files.find(path);
    return it == m_files.end() ? nullptr : &it->second;
}

const std::vector<uint8_t>* DiskModel::Before(const std::string& path) const
{
    auto it = m_before.find(path);
    return it == m_before.end() ? nullptr : &it->second;
}

std::vector<std::string> DiskModel::Step(const std::function<bool(const std::string&)>& mayChange)
{
    Files now = Read();
    // The paths of both readings, so that a file that went is met as well as one that came.
    std::set<std::string> paths;
    for (const auto& [p, bytes] : m_files)
        paths.insert(p);
    for (const auto& [p, bytes] : now)
        paths.insert(p);
    std::vector<std::string> wrong;
    m_changed.clear();
    for (const std::string& p : paths) {
        auto was = m_files.find(p), is = now.find(p);
        const bool had = was != m_files.end(), has = is != now.end();
        if (had && has && was->second == is->second)
            continue;
        // Noted before mayChange is asked: Changed() tells of allowed changes too.
        m_changed.push_back(p);
        if (mayChange(p))
            continue;
        wrong.push_back(p + (!had ? " appeared" : !has ? " disappeared" : " changed"));
    }
    // In this order, as the next line overwrites m_files.
    m_before = std::move(m_files);
    m_files = std::move(now);
    return wrong;
}

} // namespace walktest
