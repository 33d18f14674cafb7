#pragma once
// What the user keeps in a folder, as bytes: every file under it, read anew after each step of a
// walk and held against what that step may change.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace walktest {

class DiskModel {
public:
    // Everything under root but the folders named in skipped (the sound server's runtime files).
    DiskModel(std::string root, std::vector<std::string> skipped);

    using Files = std::map<std::string, std::vector<uint8_t>>;   // full path -> bytes

    // The disk as it stands now becomes the model; returns what the disk holds.
    const Files& Take();
    const std::vector<uint8_t>* Find(const std::string& path) const;

    // Reads the disk and lists each file that appeared, went or changed although mayChange does
    // not allow it; the model then holds the disk as it is.
    std::vector<std::string> Step(const std::function<bool(const std::string&)>& mayChange);
    // What the step before changed (after Step): the paths whose bytes differ or that came or went.
    const std::vector<std::string>& Changed() const { return m_changed; }
    // The bytes a path held before the last Step; null when it did not exist.
    const std::vector<uint8_t>* Before(const std::string& path) const;

private:
    Files Read() const;

    std::string m_root;
    std::vector<std::string> m_skipped;
    Files m_files, m_before;
    std::vector<std::string> m_changed;
};

} // namespace walktest
