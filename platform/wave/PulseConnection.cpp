#include "platform/wave/PulseConnection.h"

#include <cstdlib>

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
}

PulseConnection::~PulseConnection()
{
    pa_threaded_mainloop_lock(m_loop);
    DropContextLocked();
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseConnection::DropContextLocked()
{
    if (!m_context)
        return;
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
    for (;;) {
        pa_context_state_t s = pa_context_get_state(m_context);
        if (s == PA_CONTEXT_READY)
            return m_context;
        if (!PA_CONTEXT_IS_GOOD(s)) {
            DropContextLocked();
            return nullptr;
        }
        Wait();
    }
}

void PulseConnection::WaitLocked(pa_operation* op)
{
    if (!op)
        return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        Wait();
    pa_operation_unref(op);
}

} // namespace platform
