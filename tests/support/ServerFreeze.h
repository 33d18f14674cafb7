#pragma once
// A sound server that stops answering while its clients stay connected: the process that serves
// its socket is stopped (SIGSTOP, as a debugger, a suspended job or a machine swapping hard
// stops it) and goes on when the freeze is thawed or goes.
#include <string>
#include <sys/types.h>

namespace testsupport {

// The process that listens on the server's socket ("unix:/path"): the one a client talks to,
// whichever server program it is; -1 when none is found.
pid_t ServingProcess(const std::string& address);

class ServerFreeze {
public:
    // Stops the process serving the address; Frozen() tells whether that worked.
    explicit ServerFreeze(const std::string& address);
    ~ServerFreeze() { Thaw(); }
    ServerFreeze(const ServerFreeze&) = delete;
    ServerFreeze& operator=(const ServerFreeze&) = delete;

    bool Frozen() const { return m_frozen; }
    void Thaw();

private:
    pid_t m_pid;
    bool m_frozen = false;
};

} // namespace testsupport
