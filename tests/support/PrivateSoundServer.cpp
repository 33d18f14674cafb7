#include "support/PrivateSoundServer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sched.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <wx/app.h>

#include "platform/wave/PulseConnection.h"

namespace testsupport {

namespace {

// The sound path gets the CPU before whatever else the machine runs, as a desktop's sound server
// and a player's sound thread get it. With every core busy this kernel holds a waking thread of
// normal priority off for over 100 ms at times, longer than the whole output queue a device test
// drives (eight buffers, 85 ms at 48 kHz): what a test measured would then be the load, not the
// program. The server's sink thread already runs at realtime priority; the server's main thread
// (it answers where the stream stands) and the sound server connection's thread get it too (the
// server lowers its main thread as it starts, so it is raised once it answers), and so does the
// thread making this server where it only handles the devices' notifications.
// A GUI program's main thread is left at normal priority, as a desktop runs it: it lays out and
// paints whole windows, under the sanitizers for seconds on end, and at realtime priority a few
// such programs side by side took every core in turns of a round-robin slice, holding the
// notification thread of a sound test run beside them off for 1.7 s, and set off the kernel's
// realtime throttling, which holds every realtime thread (the servers' own too) for the rest of
// its second. The program queues half a second of playback for such a thread. Nothing else of
// the test is raised either: a thread made later starts at normal priority (the reset on fork).
// Where the system refuses, the tests run as they are.
bool RaiseToRealtime(pid_t thread, int priority, int flags = 0)
{
    sched_param param{};
    param.sched_priority = priority;
    return sched_setscheduler(thread, SCHED_RR | flags, &param) == 0;
}

// Threads that already run at a higher realtime priority keep theirs (a server's own sound
// threads).
void RaiseProcess(const std::string& process, int priority)
{
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + process + "/task", ec)) {
        const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
        sched_param current{};
        const int policy = sched_getscheduler(tid);
        if (policy == SCHED_OTHER || (policy == SCHED_RR && sched_getparam(tid, &current) == 0 && current.sched_priority < priority))
            RaiseToRealtime(tid, priority);
    }
}

// pipewire-pulse hands its clients' sound to the graph once per period of the graph (a few
// milliseconds); when its main thread waits behind the tests' own realtime threads (of this test
// and the tests run beside it) for a round-robin time slice, the graph misses its period and the
// sink plays a period of silence. It runs above them, below the servers' own sound threads.
constexpr int kPipeWirePulsePriority = 20;
// The other server processes stand above the tests too, for the same reason: a pulseaudio main
// thread held off by a busy realtime thread of a test for a slice answered where the stream stood
// 90 ms late, and the played buffers were reported that much behind the sink.
constexpr int kServerPriority = 4;

} // namespace

void PrivateSoundServer::RaiseSoundThreads()
{
    const bool guiProgram = wxAppConsole::GetInstance() && wxAppConsole::GetInstance()->IsGUI();
    const pid_t caller = guiProgram ? 0 : static_cast<pid_t>(gettid());
    for (const pid_t tid : {caller, platform::PulseConnection::Instance().ThreadId()}) {
        if (tid == 0 || std::any_of(m_raised.begin(), m_raised.end(), [tid](const Raised& r) { return r.thread == tid; }))
            continue;
        Raised before{tid, sched_getscheduler(tid), {}};
        if (before.policy < 0 || sched_getparam(tid, &before.param) != 0)
            continue;
        if (RaiseToRealtime(tid, 1, SCHED_RESET_ON_FORK))
            m_raised.push_back(before);
    }
}

void PrivateSoundServer::LowerSoundThreads()
{
    for (auto it = m_raised.rbegin(); it != m_raised.rend(); ++it)
        sched_setscheduler(it->thread, it->policy, &it->param);
    m_raised.clear();
}

std::string PrivateSoundServer::RequestedKind()
{
    const char* kind = std::getenv("PEXAMON_TEST_SOUND_SERVER");
    return kind && *kind ? kind : "pulseaudio";
}

PrivateSoundServer::PrivateSoundServer(const std::vector<std::string>& modules, unsigned graphPeriod)
    : m_kind(RequestedKind())
{
    m_runtime = m_dir.File("runtime");
    m_home = m_dir.File("home");
    std::filesystem::create_directories(m_runtime + "/pulse");
    std::filesystem::create_directories(m_home);
    std::filesystem::permissions(m_runtime, std::filesystem::perms::owner_all);
    m_server = "unix:" + m_runtime + "/pulse/native";

    // Our own clients reach this server only, and never start one of their own. Their runtime
    // folder and cookie are in the server's folder and go with it (else every client process
    // would leave a folder of its own under /tmp).
    setenv("PULSE_SERVER", m_server.c_str(), 1);
    setenv("PULSE_CLIENTCONFIG", "/dev/null", 1);
    setenv("PULSE_RUNTIME_PATH", (m_runtime + "/pulse").c_str(), 1);
    setenv("PULSE_COOKIE", (m_runtime + "/cookie").c_str(), 1);
    RaiseSoundThreads();
    if (m_kind == "pulseaudio") {
        StartPulseAudio(modules);
    } else if (m_kind == "pipewire") {
        StartPipeWire(modules, graphPeriod);
    } else {
        std::cerr << "PEXAMON_TEST_SOUND_SERVER=" << m_kind << ": not a sound server (pulseaudio or pipewire)\n";
        return;
    }
    if (m_ready) {
        // The servers set their own priorities as they start.
        for (size_t i = 0; i < m_pids.size(); ++i)
            RaiseProcess(std::to_string(m_pids[i]), m_kind == "pipewire" && i + 1 == m_pids.size() ? kPipeWirePulsePriority : kServerPriority);
    } else {
        DumpLogs();
    }
}

void PrivateSoundServer::StartPulseAudio(const std::vector<std::string>& modules)
{
    std::vector<std::string> args = {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1",
                                     "--disallow-exit", "--log-target=stderr", "--log-level=error",
                                     "--load=module-native-protocol-unix socket=" + m_runtime + "/pulse/native auth-anonymous=1"};
    for (const auto& m : modules)
        args.push_back("--load=" + m);
    Spawn(args, {});
    m_ready = WaitFor([this] { return !Pactl("info").empty(); });
}

pid_t PrivateSoundServer::Spawn(const std::vector<std::string>& args,
                                const std::vector<std::pair<std::string, std::string>>& env)
{
    // Everything the child needs is made before the fork: this process has threads, so the
    // child may only call what is safe after a fork until it runs the server.
    std::vector<std::pair<std::string, std::string>> vars = {
        {"XDG_RUNTIME_DIR", m_runtime},
        {"HOME", m_home},
        {"XDG_CONFIG_HOME", m_home + "/.config"},
        {"XDG_STATE_HOME", m_home + "/.local/state"},
        {"XDG_DATA_HOME", m_home + "/.local/share"},
    };
    vars.insert(vars.end(), env.begin(), env.end());
    // Nothing of the user's or the test's own sound setup, bus or display reaches the server.
    const std::vector<std::string> dropped = {"PULSE_SERVER", "PULSE_CLIENTCONFIG", "PULSE_RUNTIME_PATH", "PULSE_COOKIE",
                                              "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS",
                                              "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool keep = std::find(dropped.begin(), dropped.end(), name) == dropped.end();
        for (const auto& v : vars)
            keep = keep && v.first != name;
        if (keep)
            environment.push_back(entry);
    }
    for (const auto& [name, value] : vars)
        environment.push_back(name + "=" + value);
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = m_dir.File(std::filesystem::path(args[0]).filename().string() + ".log");

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Its own process group, so the stop reaches whatever it starts; and it goes with the
        // test if the test dies before it could stop it (also if it died before this line).
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid > 0) {
        setpgid(pid, pid);
        m_pids.push_back(pid);
        m_logs.push_back(log);
    }
    return pid;
}

namespace {

// Asks without reaping it, so its process group stays for the stop.
bool Ended(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

} // namespace

bool PrivateSoundServer::AllRunning()
{
    for (pid_t pid : m_pids) {
        if (Ended(pid))
            return false;
    }
    return !m_pids.empty();
}

bool PrivateSoundServer::WaitFor(const std::function<bool()>& ok)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline && AllRunning()) {
        if (ok())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void PrivateSoundServer::DumpLogs() const
{
    std::cerr << "the private sound server (" << m_kind << ") did not start\n";
    for (const auto& log : m_logs) {
        std::ifstream in(log);
        std::cerr << "-- " << log << "\n" << in.rdbuf() << "\n";
    }
}

PrivateSoundServer::~PrivateSoundServer()
{
    Stop();
    LowerSoundThreads();
    unsetenv("PULSE_SERVER");
    unsetenv("PULSE_RUNTIME_PATH");
    unsetenv("PULSE_COOKIE");
}

// The last started goes first: the protocol server, then the session manager, the graph and the bus.
void PrivateSoundServer::Stop()
{
    for (auto it = m_pids.rbegin(); it != m_pids.rend(); ++it) {
        const pid_t pid = *it;
        kill(-pid, SIGTERM);
        for (int i = 0; i < 100 && !Ended(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Whatever is left of its group: itself if it would not stop, anything it started.
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    m_pids.clear();
}

std::string PrivateSoundServer::Pactl(const std::string& args) const
{
    const std::string load = "load-module ";
    const std::string line = args.rfind(load, 0) == 0 ? load + ServerModule(args.substr(load.size())) : args;
    std::string cmd = "PULSE_SERVER='" + m_server + "' pactl " + line + " 2>/dev/null";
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

bool PrivateSoundServer::SetDefault(const std::string& what, const std::string& name)
{
    Pactl("set-default-" + what + " " + name);
    return WaitFor([&] {
        std::string now = Pactl("get-default-" + what);
        while (!now.empty() && (now.back() == '\n' || now.back() == ' '))
            now.pop_back();
        return now == name;
    });
}

bool PrivateSoundServer::SinkHasInput(const std::string& sinkName) const
{
    // Short lists are "index name ..." for sinks, "index sink-index ..." for their inputs.
    std::istringstream sinks(Pactl("list short sinks"));
    std::string line, index, name;
    while (std::getline(sinks, line)) {
        std::istringstream fields(line);
        if (fields >> index >> name && name == sinkName)
            break;
        index.clear();
    }
    if (index.empty())
        return false;
    std::istringstream inputs(Pactl("list short sink-inputs"));
    while (std::getline(inputs, line)) {
        std::istringstream fields(line);
        std::string input, sink;
        if (fields >> input >> sink && sink == index)
            return true;
    }
    return false;
}

} // namespace testsupport
