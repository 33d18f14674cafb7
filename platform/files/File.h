#pragma once
// A file handle with the behaviour the sound code relies on: reads share the file with writers
// (a recording may be read while it grows), a read near the end returns what is there, offsets
// are 64-bit, and a failed write says whether the disk was full.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class WriteStatus { Ok, DiskFull, Failed };

class File {
public:
    enum OpenFlags : unsigned {
        ModeRead = 0x1,
        ModeWrite = 0x2,
        ModeReadWrite = 0x3,
        ModeCreate = 0x4,     // make the file when it does not exist
        ModeTruncate = 0x8,   // empty an existing file
        ModeNoFollow = 0x10,  // refuse a path whose last part is a symbolic link
    };
    enum SeekFrom { Begin, Current, End };

    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // Closes what was open first. Returns false (and stays closed) when the file cannot be opened.
    bool Open(const std::string& path, unsigned flags);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    // Reads up to n bytes; fewer only at the end of the file or on a read error. Returns the count.
    size_t Read(void* buffer, size_t n);
    // Writes all n bytes or tells why not.
    WriteStatus Write(const void* data, size_t n);
    // Returns the new position, or -1 when the seek failed (the position is then unchanged).
    int64_t Seek(int64_t offset, SeekFrom from = Begin);
    int64_t Position() const;
    int64_t Length() const;   // -1 when it cannot be told
    // Cuts the file to the length (or lengthens it with zeros); false when it cannot.
    bool Truncate(int64_t length);
    // Whether the path itself still names the file open here (the same device and inode; a
    // symbolic link at the path is another file): a file may be renamed, replaced or deleted
    // while it is open.
    bool IsAt(const std::string& path) const;
    // The name the open file has now, wherever it was moved; empty once it has none (deleted)
    // or when the system cannot tell.
    std::string PresentPath() const;

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace platform
