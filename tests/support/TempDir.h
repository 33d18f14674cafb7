#pragma once
// A fresh folder for one test, removed with everything in it when the object goes.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The names of the files in a folder, hidden ones too (a save leaves no half-written file
// behind), in order.
std::vector<std::string> FilesIn(const std::string& folder);

} // namespace testsupport
