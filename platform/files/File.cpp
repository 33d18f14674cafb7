/*
 * Wraps one file descriptor, where -1 means closed and the other methods then report failure or
 * nothing read. Open accepts a path only after checking the file's type both before and after
 * opening it. Read and Write repeat partial and interrupted system calls until the request is met,
 * the file ends or an error stops them. IsAt and PresentPath tie the open descriptor back to names
 * in the file system, which may change meanwhile.
 */
#include "platform/files/File.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

// The source is left at -1, so its destructor does not close the descriptor that moved here.
File::File(File&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

File& File::operator=(File&& other) noexcept
{
    // Without this test a self-move would close the very file it should keep.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

bool File::Open(const std::string& path, unsigned flags)
{
    Close();
    int mode = O_RDONLY;
    // Both bits are compared first, since ModeReadWrite (0x3) also contains ModeWrite (0x2) and
    // would otherwise open for writing alone.
    if ((flags & ModeReadWrite) == ModeReadWrite)
        mode = O_RDWR;
    else if (flags & ModeWrite)
        mode = O_WRONLY;
    if (flags & ModeCreate)
        mode |= O_CREAT;
    if (flags & ModeTruncate)
        mode |= O_TRUNC;
    if (flags & ModeNoFollow)
        mode |= O_NOFOLLOW;
    // Only regular files hold sound; a named pipe or a device would block the open or the reads
    // (a pipe without a writer for ever), and a folder opens read-only. A device is allowed for
    // writing alone: what is written to it goes somewhere (a null or full device).
    const bool writing = (flags & ModeWrite) != 0;
    auto acceptable = [writing](const struct stat& st) {
        return S_ISREG(st.st_mode) || (writing && S_ISCHR(st.st_mode));
    };
    struct stat st;
    // With ModeNoFollow a link is examined itself and refused as not regular. A path that cannot
    // be examined passes on to open, which may create it.
    const int found = flags & ModeNoFollow ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
    if (found == 0 && !acceptable(st))
        return false;
    int fd;
    do {
        // Not blocking, in case the path was swapped for a pipe since the test above.
        fd = ::open(path.c_str(), mode | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // Judged again on the descriptor, which stays with one file whatever happens to the path.
    if (::fstat(fd, &st) != 0 || !acceptable(st)) {
        ::close(fd);
        return false;
    }
    // O_NONBLOCK was for the open alone; left set, a device could return EAGAIN, which Write
    // reports as a failure.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void File::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

size_t File::Read(void* buffer, size_t n)
{
    if (m_fd < 0)
        return 0;
    auto* p = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(m_fd, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file. An error stops the loop as well, and the bytes read before
        // it still count.
        if (r <= 0)
            break;
        done += static_cast<size_t>(r);
    }
    return done;
}

WriteStatus File::Write(const void* data, size_t n)
{
    if (m_fd < 0)
        return WriteStatus::Failed;
    auto* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::write(m_fd, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        // A used-up quota counts as a full disk. Earlier turns may already have written part of
        // the data.
        if (r < 0)
            return (errno == ENOSPC || errno == EDQUOT) ? WriteStatus::DiskFull : WriteStatus::Failed;
        // No progress without an error would otherwise repeat for ever.
        if (r == 0)
            return WriteStatus::Failed;
        done += static_cast<size_t>(r);
    }
    return WriteStatus::Ok;
}

int64_t File::Seek(int64_t offset, SeekFrom from)
{
    if (m_fd < 0)
        return -1;
    int whence = from == Begin ? SEEK_SET : from == Current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t File::Position() const
{
    if (m_fd < 0)
        return -1;
    // Seeking by 0 from the current place reports the offset without moving it.
    off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t File::Length() const
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool File::Truncate(int64_t length)
{
    if (m_fd < 0 || length < 0)
        return false;
    int rc;
    do {
        rc = ::ftruncate(m_fd, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool File::IsAt(const std::string& path) const
{
    // lstat does not follow a link at the path, so a link to this file does not match. Device and
    // inode are compared together because inode numbers repeat across devices.
    struct stat mine, named;
    if (m_fd < 0 || ::fstat(m_fd, &mine) != 0 || ::lstat(path.c_str(), &named) != 0)
        return false;
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

std::string File::PresentPath() const
{
    struct stat st;
    // A link count of 0 means the last name was deleted while the file stayed open.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_nlink == 0)
        return std::string();
    char name[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(m_fd);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink(link.c_str(), name, sizeof name - 1);
    if (n <= 0)
        return std::string();
    std::string path(name, static_cast<size_t>(n));
    // The name is only trusted when it leads back to this very file.
    return IsAt(path) ? path : std::string();
}

} // namespace platform
