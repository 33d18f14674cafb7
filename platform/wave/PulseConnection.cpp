/*
 * Keeps one PulseAudio context on a threaded main loop and bounds the waits on its server. A
 * caller holds the loop's lock, gets the context from ContextLocked, starts an operation and
 * passes it to WaitLocked, which waits through WaitUntilLocked. Callbacks run on the loop's thread
 * under the same lock and call Signal, whereupon the waiter tests its condition again. A wait that
 * runs out on a ready context sets m_unanswered and sends a probe, whose answer lets waits block
 * again.
 */
#include "platform/wave/PulseConnection.h"

#include <cstdlib>
#include <unistd.h>

#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

namespace platform {

PulseConnection& PulseConnection::Instance()
{
    static PulseConnection connection;
    return connection;
}

PulseConnection::PulseConnection()
{
    m_loop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(m_loop, "pexamon-sound");
    pa_threaded_mainloop_start(m_loop);
    // The thread tells its own id, once it runs.
    pa_threaded_mainloop_lock(m_loop);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    // A deferred event runs on the loop's own thread, so gettid() there yields that thread's id.
    // It disables itself, or it would run on every turn of the loop.
    pa_defer_event* ask = api->defer_new(
        api,
        [](pa_mainloop_api* a, pa_defer_event* e, void* self) {
            a->defer_enable(e, 0);
            static_cast<PulseConnection*>(self)->m_threadId = gettid();
            static_cast<PulseConnection*>(self)->Signal();
        },
        this);
    // The wait gives up the lock while it sleeps, which lets the callback run; the id is tested
    // again after each wake.
    while (ask && m_threadId == 0)
        pa_threaded_mainloop_wait(m_loop);
    if (ask)
        api->defer_free(ask);
    pa_threaded_mainloop_unlock(m_loop);
}

PulseConnection::~PulseConnection()
{
    pa_threaded_mainloop_lock(m_loop);
    DropContextLocked();
    // The lock must be free before the stop, which joins the thread that may need it.
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::DropContextLocked()
{
    if (m_probe) {
        pa_operation_cancel(m_probe);
        pa_operation_unref(m_probe);
        m_probe = nullptr;
    }
    m_unanswered = false;
    if (!m_context)
        return;
    // Cleared first, since disconnecting changes the state and would call back.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
}

pa_context* PulseConnection::ContextLocked()
{
    const char* env = std::getenv("PULSE_SERVER");
    std::string server = env ? env : "";
    if (m_context && (pa_context_get_state(m_context) != PA_CONTEXT_READY || server != m_server))
        DropContextLocked();
    if (m_context)
        return m_context;

    m_server = server;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Pexamon");
    if (!m_context)
        return nullptr;
    pa_context_set_state_callback(
        m_context, [](pa_context*, void* self) { static_cast<PulseConnection*>(self)->Signal(); }, this);
    if (pa_context_connect(m_context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        DropContextLocked();
        return nullptr;
    }
    // Ends on failure as well as on success. m_unanswered is false here, so connecting gets the
    // whole time limit.
    WaitUntilLocked([this] {
        pa_context_state_t s = pa_context_get_state(m_context);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY) {
        DropContextLocked();
        return nullptr;
    }
    return m_context;
}

bool PulseConnection::WaitUntilLocked(const std::function<bool()>& done)
{
    // Tested before m_unanswered, so a condition already met succeeds even while the server is
    // silent.
    if (done())
        return true;
    if (m_unanswered)
        return false;
    // The main loop wakes us at the deadline, whatever the server does.
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    const auto limit = std::chrono::duration_cast<std::chrono::microseconds>(kServerTimeLimit).count();
    const pa_usec_t deadline = pa_rtclock_now() + static_cast<pa_usec_t>(limit);
    timeval tv;
    pa_gettimeofday(&tv);
    pa_timeval_add(&tv, static_cast<pa_usec_t>(limit));
    pa_time_event* alarm = api->time_new(
        api, &tv,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) { static_cast<PulseConnection*>(self)->Signal(); },
        this);
    bool ok;
    for (;;) {
        // Tested before the deadline, so a result that arrives with the last wake still counts.
        if ((ok = done()))
            break;
        if (pa_rtclock_now() >= deadline)
            break;
        pa_threaded_mainloop_wait(m_loop);
    }
    api->time_free(alarm);
    if (!ok)
        NoteUnansweredLocked();
    return ok;
}

void PulseConnection::NoteUnansweredLocked()
{
    // A context still connecting has nothing to ask; it is dropped and made anew.
    if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return;
    m_unanswered = true;
    if (m_probe)
        return;
    // The server answers in order: once this is answered, so are the questions before it.
    m_probe = pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info*, void* self) {
            auto* conn = static_cast<PulseConnection*>(self);
            conn->m_unanswered = false;
            if (conn->m_probe) {
                pa_operation_unref(conn->m_probe);
                conn->m_probe = nullptr;
            }
            conn->Signal();
        },
        this);
    // With no probe under way nothing would clear the flag, so it is taken back.
    if (!m_probe)
        m_unanswered = false;
}

bool PulseConnection::WaitLocked(pa_operation* op)
{
    if (!op)
        return false;
    WaitUntilLocked([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
    // Read before the cancel, so an operation that ran out of time returns false.
    const pa_operation_state_t s = pa_operation_get_state(op);
    if (s == PA_OPERATION_RUNNING)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return s == PA_OPERATION_DONE;
}

} // namespace platform
