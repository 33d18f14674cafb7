#include "platform/instance/InstanceChannel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kCloseRequest[] = "close\n";

bool PrivateFolderOfOurs(const std::string& path)
{
    struct stat st;
    return !path.empty() && path[0] == '/' && lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

bool PeerIsUs(int fd)
{
    struct ucred cred;
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == geteuid();
}

bool FillAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void SetTimeout(int fd, int option, int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

// Sends the close request to whoever listens at path, when that is a process of ours.
bool AskToClose(const sockaddr_un& addr)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    SetTimeout(fd, SO_SNDTIMEO, 1000);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && PeerIsUs(fd))
        sent = send(fd, kCloseRequest, sizeof kCloseRequest - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kCloseRequest - 1);
    close(fd);
    return sent;
}

} // namespace

std::string InstanceChannel::RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && PrivateFolderOfOurs(runtime))
        return runtime;
    std::string fallback = "/tmp/kestralume-" + std::to_string(geteuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return PrivateFolderOfOurs(fallback) ? fallback : std::string();
}

bool InstanceChannel::Open(const std::string& name, std::function<void()> onCloseRequest)
{
    Close();
    m_askedOlder = false;
    std::string folder = RuntimeFolder();
    if (folder.empty())
        return false;
    m_path = folder + "/" + name + ".socket";
    sockaddr_un addr;
    if (!FillAddress(m_path, addr))
        return false;

    struct stat st;
    if (lstat(m_path.c_str(), &st) == 0) {
        // Only a socket of ours is ever replaced; anything else at the name stays untouched.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid())
            return false;
        m_askedOlder = AskToClose(addr);
        unlink(m_path.c_str());
    }

    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    mode_t old = umask(077);
    int bound = bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (bound != 0 || listen(m_listenFd, 4) != 0 || stat(m_path.c_str(), &st) != 0 || pipe2(m_wakeFds, O_CLOEXEC) != 0) {
        Close();
        return false;
    }
    m_inode = st.st_ino;
    m_onCloseRequest = std::move(onCloseRequest);
    m_thread = std::thread([this] { Listen(); });
    return true;
}

void InstanceChannel::Listen()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        bool request = false;
        if (PeerIsUs(fd)) {
            // A peer that connects and says nothing must not hold the channel up.
            SetTimeout(fd, SO_RCVTIMEO, 1000);
            char buf[sizeof kCloseRequest] = {};
            size_t got = 0;
            while (got < sizeof kCloseRequest - 1) {
                ssize_t n = recv(fd, buf + got, sizeof kCloseRequest - 1 - got, 0);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            // The request is the whole message: the peer closes right after it.
            char extra;
            request = got == sizeof kCloseRequest - 1 && std::memcmp(buf, kCloseRequest, got) == 0 &&
                      recv(fd, &extra, 1, 0) == 0;
        }
        close(fd);
        if (request && m_onCloseRequest)
            m_onCloseRequest();
    }
}

void InstanceChannel::Close()
{
    if (m_thread.joinable()) {
        char c = 0;
        [[maybe_unused]] ssize_t n = write(m_wakeFds[1], &c, 1);
        m_thread.join();
    }
    if (m_listenFd >= 0) {
        // The name may already belong to a newer instance: remove only our own socket.
        struct stat st;
        if (m_inode && stat(m_path.c_str(), &st) == 0 && st.st_ino == m_inode)
            unlink(m_path.c_str());
        close(m_listenFd);
        m_listenFd = -1;
    }
    for (int& fd : m_wakeFds)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    m_inode = 0;
}

InstanceChannel::~InstanceChannel()
{
    Close();
}

} // namespace platform
