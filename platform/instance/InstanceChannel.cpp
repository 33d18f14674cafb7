#include "platform/instance/InstanceChannel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kCloseRequest[] = "close\n";
constexpr size_t kRequestBytes = sizeof kCloseRequest - 1;
// A peer has this long from its connection to its close; one that dribbles or says nothing is
// dropped then, so no peer holds up the hand-over or the exit.
constexpr auto kPeerDeadline = std::chrono::milliseconds(1000);
// Peers served at once; a newer one pushes the oldest out, so the backlog never stays full.
constexpr size_t kMaxPeers = 32;
constexpr int kBacklog = 16;
// How long a newer instance waits for room in the older one's backlog.
constexpr int kConnectWaitMs = 2000;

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
    SetTimeout(fd, SO_SNDTIMEO, kConnectWaitMs);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 && PeerIsUs(fd))
        sent = send(fd, kCloseRequest, sizeof kCloseRequest - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kCloseRequest - 1);
    close(fd);
    return sent;
}

// A folder of ours with nobody else let in, made when it is missing; empty when it cannot be had.
std::string MakePrivateFolder(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return std::string();
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return PrivateFolderOfOurs(path) ? path : std::string();
}

std::string FolderId()
{
    return "kestralume-" + std::to_string(geteuid());
}

std::string SharedFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/" + FolderId();
}

std::string CacheBase()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    return cache && *cache == '/' ? cache : home && *home == '/' ? std::string(home) + "/.cache" : std::string();
}

// Every folder an older instance may listen in: it may have chosen another one than we do (the
// runtime folder was private when it started and is not now, or the other way round).
std::vector<std::string> FoldersOfOlderInstances()
{
    std::vector<std::string> folders;
    struct stat st;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
        folders.push_back(runtime);
    for (const std::string& fallback : {SharedFolder(), CacheBase().empty() ? std::string() : CacheBase() + "/" + FolderId()})
        if (PrivateFolderOfOurs(fallback))
            folders.push_back(fallback);
    return folders;
}

} // namespace

std::string InstanceChannel::RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && PrivateFolderOfOurs(runtime))
        return runtime;
    std::string shared = MakePrivateFolder(SharedFolder());
    if (!shared.empty())
        return shared;
    // Someone else holds that name in the shared folder: a folder in our own cache folder instead.
    const std::string base = CacheBase();
    if (base.empty())
        return std::string();
    mkdir(base.c_str(), 0700);
    return MakePrivateFolder(base + "/" + FolderId());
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
    // An older instance that listens elsewhere is asked too; its socket there is its own to remove.
    for (const std::string& other : FoldersOfOlderInstances()) {
        const std::string path = other + "/" + name + ".socket";
        sockaddr_un otherAddr;
        if (path != m_path && lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid() &&
            FillAddress(path, otherAddr) && AskToClose(otherAddr))
            m_askedOlder = true;
    }

    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0)
        return false;
    mode_t old = umask(077);
    int bound = bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (bound != 0 || listen(m_listenFd, kBacklog) != 0 || stat(m_path.c_str(), &st) != 0 || pipe2(m_wakeFds, O_CLOEXEC) != 0) {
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
    using Clock = std::chrono::steady_clock;
    struct Peer {
        int fd;
        Clock::time_point deadline;
        std::string said;
    };
    std::vector<Peer> peers;
    auto drop = [&](size_t i) {
        close(peers[i].fd);
        peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
    };
    for (;;) {
        const auto now = Clock::now();
        for (size_t i = peers.size(); i-- > 0;)
            if (peers[i].deadline <= now)
                drop(i);
        int wait = -1;
        for (const Peer& p : peers) {
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(p.deadline - now).count();
            wait = wait < 0 ? static_cast<int>(ms) : std::min(wait, static_cast<int>(ms));
        }
        std::vector<pollfd> fds = {{m_wakeFds[0], POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        for (const Peer& p : peers)
            fds.push_back({p.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), wait) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        bool request = false;
        // Peers first, while their indexes still match the poll entries.
        for (size_t i = peers.size(); i-- > 0;) {
            if (!fds[i + 2].revents)
                continue;
            char buf[kRequestBytes + 1];
            ssize_t n = recv(peers[i].fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n > 0 && peers[i].said.size() + static_cast<size_t>(n) <= kRequestBytes) {
                peers[i].said.append(buf, static_cast<size_t>(n));
                continue;
            }
            // The request is the whole message: the peer closes right after it.
            if (n == 0 && peers[i].said == kCloseRequest)
                request = true;
            drop(i);
        }
        if (fds[1].revents & POLLIN) {
            for (;;) {
                int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                if (!PeerIsUs(fd)) {
                    close(fd);
                    continue;
                }
                if (peers.size() >= kMaxPeers)
                    drop(0);
                peers.push_back({fd, Clock::now() + kPeerDeadline, std::string()});
            }
        }
        if (request && m_onCloseRequest)
            m_onCloseRequest();
    }
    for (const Peer& p : peers)
        close(p.fd);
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
