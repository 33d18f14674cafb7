/*
 * Makes a uniquely named folder for a test and deletes it again; a failure to create it throws.
 */
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace testsupport {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pexamon-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, zero-terminated buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buf.data();
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure there and does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testsupport
