#pragma once
// How long threads waited for a core while runnable, as the kernel counts it for each thread (the
// second field of /proc/<pid>/task/<tid>/schedstat), from the first reading on. A sound server whose
// threads waited long in all was starved on a crowded machine (the kernel's realtime throttling
// holds every realtime thread of a core for the rest of its second): it neither played nor
// captured meanwhile, and what its sinks gave back then is no measure of the program.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/wave/PulseConnection.h"

namespace testsupport {

class CoreWaits {
public:
    // Every thread of these processes, threads made later included.
    static CoreWaits OfProcesses(const std::vector<pid_t>& processes)
    {
        CoreWaits w;
        w.m_processes = processes;
        w.m_start = w.Read();
        return w;
    }
    // These threads of this process.
    static CoreWaits OfThreads(const std::vector<pid_t>& threads)
    {
        CoreWaits w;
        w.m_threads = threads;
        w.m_start = w.Read();
        return w;
    }

    struct Most {
        double ms = 0;        // the longest any one thread waited in all since the first reading
        std::string thread;   // its name
    };
    Most MostSinceStart() const
    {
        Most most;
        for (const auto& [tid, now] : Read()) {
            const auto before = m_start.find(tid);
            const uint64_t from = before == m_start.end() ? 0 : before->second.waitNs;
            const double ms = (now.waitNs - from) / 1e6;
            if (ms > most.ms)
                most = {ms, now.name};
        }
        return most;
    }

private:
    struct Reading {
        uint64_t waitNs = 0;
        std::string name;
    };
    static bool ReadThread(const std::string& task, Reading& out)
    {
        std::ifstream stat(task + "/schedstat");
        uint64_t runNs = 0;
        if (!(stat >> runNs >> out.waitNs))
            return false;
        std::ifstream comm(task + "/comm");
        std::getline(comm, out.name);
        return true;
    }
    std::map<pid_t, Reading> Read() const
    {
        std::map<pid_t, Reading> readings;
        auto add = [&](pid_t tid, const std::string& task) {
            Reading r;
            if (ReadThread(task, r))
                readings[tid] = std::move(r);
        };
        for (const pid_t pid : m_processes) {
            std::error_code ec;
            for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
                add(static_cast<pid_t>(std::stol(task.path().filename().string())), task.path().string());
        }
        for (const pid_t tid : m_threads)
            add(tid, "/proc/self/task/" + std::to_string(tid));
        return readings;
    }

    std::vector<pid_t> m_processes;
    std::vector<pid_t> m_threads;
    std::map<pid_t, Reading> m_start;
};

// The threads of a sound test that move its sound: this one, which handles the devices'
// notifications, and the sound server connection's.
inline CoreWaits OurSoundThreads()
{
    return CoreWaits::OfThreads({static_cast<pid_t>(gettid()), platform::PulseConnection::Instance().ThreadId()});
}

// How long the server's threads and ours waited for a core in all, the longest of each side.
inline std::string WaitsText(const CoreWaits::Most& server, const CoreWaits::Most& ours)
{
    return "the server's thread " + server.thread + " waited " + std::to_string(static_cast<int>(server.ms)) +
           " ms for a core in all, ours at most " + std::to_string(static_cast<int>(ours.ms)) + " ms (" + ours.thread + ")";
}
inline std::string WaitsText(const CoreWaits& server, const CoreWaits& ours)
{
    return WaitsText(server.MostSinceStart(), ours.MostSinceStart());
}

// What tells that the server starved while the program's own threads ran: its threads waited for
// a core longer than `ms` in all, and none of ours did (empty otherwise). A sink of such a server
// renders late or leaps over the time it stood (and its monitor with it), whatever the program does.
inline std::string StarvedServer(const CoreWaits& server, const CoreWaits& ours, double ms)
{
    const CoreWaits::Most s = server.MostSinceStart(), o = ours.MostSinceStart();
    if (s.ms <= ms || o.ms > ms)
        return {};
    return "the sound server starved: " + WaitsText(s, o);
}

} // namespace testsupport
