/*
 * Reaches the process behind a Unix socket through /proc and stops or continues it with signals.
 * The socket's path gives an inode, the inode gives the link text its open descriptors show, and
 * the first process found holding such a descriptor is taken. The freeze keeps that pid for the
 * later SIGCONT.
 */
#include "support/ServerFreeze.h"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

namespace {

// The inode of the listening socket bound to the path, from the kernel's table of Unix sockets.
std::string SocketInode(const std::string& path)
{
    std::ifstream unix("/proc/net/unix");
    std::string line;
    std::getline(unix, line);
    while (std::getline(unix, line)) {
        std::istringstream fields(line);
        std::string f[8];
        // A socket without a path leaves the last field empty, so it matches no real path.
        for (auto& x : f)
            fields >> x;
        if (f[7] == path)
            return f[6];
    }
    return {};
}

bool HoldsSocket(const std::string& pid, const std::string& want)
{
    const std::string fds = "/proc/" + pid + "/fd";
    DIR* d = opendir(fds.c_str());
    bool found = false;
    while (dirent* fd = (d && !found) ? readdir(d) : nullptr) {
        char target[128];
        // readlink adds no terminating zero, so the string is built from the returned length.
        const ssize_t n = readlink((fds + "/" + fd->d_name).c_str(), target, sizeof target - 1);
        found = n > 0 && std::string(target, static_cast<size_t>(n)) == want;
    }
    if (d)
        closedir(d);
    return found;
}

} // namespace

pid_t ServingProcess(const std::string& address)
{
    // "unix:/run/x" gives "/run/x"; without a colon npos + 1 wraps to 0 and the whole address is
    // used.
    const std::string inode = SocketInode(address.substr(address.find(':') + 1));
    if (inode.empty())
        return -1;
    const std::string want = "socket:[" + inode + "]";
    DIR* proc = opendir("/proc");
    pid_t found = -1;
    while (dirent* e = (proc && found < 0) ? readdir(proc) : nullptr)
        if (std::isdigit(static_cast<unsigned char>(e->d_name[0])) && HoldsSocket(e->d_name, want))
            found = static_cast<pid_t>(std::atoi(e->d_name));
    if (proc)
        closedir(proc);
    return found;
}

ServerFreeze::ServerFreeze(const std::string& address) : m_pid(ServingProcess(address))
{
    // The test for a positive pid matters: kill with -1 would signal every process it may reach.
    m_frozen = m_pid > 0 && kill(m_pid, SIGSTOP) == 0;
}

void ServerFreeze::Thaw()
{
    if (m_frozen)
        kill(m_pid, SIGCONT);
    m_frozen = false;
}

} // namespace testsupport
