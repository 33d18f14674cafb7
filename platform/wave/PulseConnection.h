#pragma once
// The process's one connection to the sound server: a threaded main loop and a context, made on
// first use and made again when the server went away or PULSE_SERVER now names another one.
// Every wait on the server is bounded: a server that stopped answering (frozen, swapped out)
// must not hold the user-interface thread. Once one wait has run out, the waits that follow fail
// at once until the server answers again, so that a command with several waits on the server
// (device list, open, stop) still comes back within one time limit.
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/thread-mainloop.h>

namespace platform {

// How long any one wait on the server may last.
constexpr std::chrono::milliseconds kServerTimeLimit{3000};

class PulseConnection {
public:
    static PulseConnection& Instance();

    pa_threaded_mainloop* Loop() const { return m_loop; }
    // The system's id of the connection's thread (for whoever sets the priority of the threads
    // that carry sound).
    pid_t ThreadId() const { return m_threadId; }

    // Holds the main loop's lock; callbacks of the server's thread run only while it is free.
    class Lock {
    public:
        Lock() : m_loop(PulseConnection::Instance().Loop()) { pa_threaded_mainloop_lock(m_loop); }
        ~Lock() { pa_threaded_mainloop_unlock(m_loop); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* m_loop;
    };

    // With the lock held: the connected context, or null when the server cannot be reached in
    // time.
    pa_context* ContextLocked();
    // With the lock held: waits for the operation to end and releases it; false when it failed
    // or the time ran out (it is then cancelled, so its callback never runs).
    bool WaitLocked(pa_operation* op);
    // With the lock held: waits until done() holds; false when the time ran out first, or at
    // once while the server has not answered since a wait ran out.
    bool WaitUntilLocked(const std::function<bool()>& done);
    // Wakes the waits; for callbacks.
    void Signal() { pa_threaded_mainloop_signal(m_loop, 0); }

private:
    PulseConnection();
    ~PulseConnection();
    void DropContextLocked();
    // A wait ran out: the waits fail at once until the server answers a question sent now.
    void NoteUnansweredLocked();

    pa_threaded_mainloop* m_loop = nullptr;
    pid_t m_threadId = 0;
    pa_context* m_context = nullptr;
    std::string m_server;
    bool m_unanswered = false;
    pa_operation* m_probe = nullptr;   // the question whose answer ends m_unanswered
};

} // namespace platform
