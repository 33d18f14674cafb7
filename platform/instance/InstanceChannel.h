#pragma once
// Lets a newly started program close the instance of itself that already runs: the newest one
// wins. The older instance listens on a Unix socket in the user's runtime folder (a folder only
// that user can reach); both ends check that the other runs as the same user, and a request from
// anyone else is ignored. Peers are served side by side, each with a deadline, so one that is
// slow or silent holds up neither another peer nor the program's exit.
#include <functional>
#include <string>
#include <thread>

namespace platform {

class InstanceChannel {
public:
    InstanceChannel() = default;
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Asks the running instance named `name` to close, then listens under that name itself. The
    // older instance is also looked for in the other folders it may have chosen (below).
    // onCloseRequest runs on the channel's own thread (post it on to the UI thread). Returns
    // false when no safe runtime folder exists or the name is held by something that is not
    // our socket; the program then runs without hand-over.
    bool Open(const std::string& name, std::function<void()> onCloseRequest);
    // True when Open found an older instance and sent it the close request.
    bool AskedOlderInstance() const { return m_askedOlder; }
    const std::string& SocketPath() const { return m_path; }

    // The folder the sockets live in: $XDG_RUNTIME_DIR when it is ours and private, else a
    // private folder of ours in the shared temporary folder ($TMPDIR or /tmp), else (when someone
    // else holds that name there) one in our cache folder; empty when none can be had.
    static std::string RuntimeFolder();

private:
    void Listen();
    void Close();

    std::function<void()> m_onCloseRequest;
    std::string m_path;
    int m_listenFd = -1;
    int m_wakeFds[2] = {-1, -1};
    unsigned long m_inode = 0;
    bool m_askedOlder = false;
    std::thread m_thread;
};

} // namespace platform
