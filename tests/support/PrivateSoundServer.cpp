#include "support/PrivateSoundServer.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <sched.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The sound path gets the CPU before whatever else the machine runs, as a desktop's sound server
// and a player's sound thread get it. With every core busy this kernel holds a waking thread of
// normal priority off for over 100 ms at times, longer than the whole output queue of the engine
// (eight buffers, 85 ms at 48 kHz): what a test measured would then be the load, not the program.
// The server's sink thread already runs at realtime priority; the server's main thread (it
// answers where the stream stands) and this process's threads (the pump that plays the part of
// the user-interface thread, and the sound server connection's thread, made later, inherits it)
// get it too (the server lowers its main thread as it starts, so it is raised once it answers).
// Where the system refuses, the tests run as they are.
void RaiseToRealtime(pid_t thread)
{
    sched_param param{};
    param.sched_priority = 1;
    sched_setscheduler(thread, SCHED_RR, &param);
}

// Threads that already run at realtime priority keep theirs.
void RaiseProcess(const std::string& process)
{
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + process + "/task", ec)) {
        const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
        if (sched_getscheduler(tid) == SCHED_OTHER)
            RaiseToRealtime(tid);
    }
}

} // namespace

PrivateSoundServer::PrivateSoundServer(const std::vector<std::string>& modules)
{
    std::string runtime = m_dir.File("runtime");
    std::string home = m_dir.File("home");
    std::filesystem::create_directories(runtime + "/pulse");
    std::filesystem::create_directories(home);
    m_server = "unix:" + runtime + "/pulse/native";

    std::vector<std::string> args = {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                                     "--disallow-exit", "--log-target=stderr", "--log-level=error",
                                     "--load=module-native-protocol-unix socket=" + runtime + "/pulse/native auth-anonymous=1"};
    for (const auto& m : modules)
        args.push_back("--load=" + m);

    RaiseProcess("self");
    m_pid = fork();
    if (m_pid == 0) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        unsetenv("PULSE_SERVER");
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("pulseaudio", argv.data());
        _exit(127);
    }
    setenv("PULSE_SERVER", m_server.c_str(), 1);
    // Our own clients must not try to start a server of their own or reach the user's.
    setenv("PULSE_CLIENTCONFIG", "/dev/null", 1);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            break;
        }
        if (!Pactl("info").empty()) {
            m_ready = true;
            // The server sets its own priorities as it starts.
            RaiseProcess(std::to_string(m_pid));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PrivateSoundServer::~PrivateSoundServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    unsetenv("PULSE_SERVER");
}

std::string PrivateSoundServer::Pactl(const std::string& args) const
{
    std::string cmd = "PULSE_SERVER='" + m_server + "' pactl " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    pclose(p);
    return out;
}

} // namespace testsupport
