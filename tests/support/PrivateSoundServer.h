#pragma once
// A sound server of the test's own: its own runtime folder, the PulseAudio protocol on a socket
// there, and the null sinks and sources the test asks for. Clients of this process reach it
// through PULSE_SERVER, which the constructor sets. Every process of it is stopped when the
// object goes, and killed by the system when the test program ends without stopping it (a crash,
// a kill).
//
// PEXAMON_TEST_SOUND_SERVER picks the server: "pulseaudio" (the default) or "pipewire" (pipewire,
// wireplumber and pipewire-pulse, as most desktops serve the protocol today, with a private
// session bus since wireplumber wants one).
#include <functional>
#include <string>
#include <utility>
#include <sched.h>
#include <sys/types.h>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

class PrivateSoundServer {
public:
    // Extra modules are "name args" lines, e.g. "module-null-sink sink_name=out1 sink_properties=device.description=Out1".
    // A PipeWire graph runs in periods of graphPeriod frames when it is given (0: the periods the
    // streams ask for, as a desktop's graph does); pulseaudio has no such period.
    explicit PrivateSoundServer(const std::vector<std::string>& modules, unsigned graphPeriod = 0);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& ServerAddress() const { return m_server; }
    // "pulseaudio" or "pipewire".
    const std::string& Kind() const { return m_kind; }
    // Runs pactl against this server; returns its standard output (empty on failure).
    std::string Pactl(const std::string& args) const;
    // Makes the sink or source of that name the server's default (`what`: "sink" or "source")
    // and returns once the server says so: PipeWire's session manager takes the new default in
    // after pactl has returned. False when it does not within the start limit or the server ends.
    bool SetDefault(const std::string& what, const std::string& name);

    // Every process of the server (its bus, graph and session manager too).
    const std::vector<pid_t>& Processes() const { return m_pids; }

    // True while a stream plays into the sink of that name (whichever client and server).
    bool SinkHasInput(const std::string& sinkName) const;

    // What PEXAMON_TEST_SOUND_SERVER asks for ("pulseaudio" when unset).
    static std::string RequestedKind();

private:
    // The sound server connection's thread, and the thread making the server unless it is a GUI
    // program's main thread, run at realtime priority while the server lives (threads they make
    // start at normal priority).
    void RaiseSoundThreads();
    void LowerSoundThreads();
    void StartPulseAudio(const std::vector<std::string>& modules);
    void StartPipeWire(const std::vector<std::string>& modules, unsigned graphPeriod);
    // Forks and runs args with the server's private environment; its output goes to a log file
    // of the server's folder. Returns the pid (also kept for the stop), -1 when fork fails.
    pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env);
    // False once a process started has ended.
    bool AllRunning();
    // Waits up to the start limit for ok() while every process runs.
    bool WaitFor(const std::function<bool()>& ok);
    void Stop();
    void DumpLogs() const;
    // A module line of the pulseaudio form as this server loads it.
    std::string ServerModule(const std::string& module) const;

    TempDir m_dir;
    std::string m_kind;
    std::string m_runtime;
    std::string m_home;
    std::string m_server;
    std::vector<pid_t> m_pids;
    std::vector<std::string> m_logs;
    bool m_ready = false;
    struct Raised {
        pid_t thread;
        int policy;   // what it ran at before, given back when the server goes
        sched_param param;
    };
    std::vector<Raised> m_raised;
};

} // namespace testsupport
