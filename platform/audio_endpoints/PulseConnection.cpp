/*
 * Turns PulseAudio's asynchronous client calls into blocking ones. A request puts a small result
 * struct on its stack, passes it to a callback as userdata, and lets Complete turn the main loop
 * until the operation ends or time runs out; the struct then tells what came back. Requests check
 * Alive and then Answering before they send anything. After a timeout, NoteUnanswered sends a
 * probe, and m_unanswered holds back further requests until the probe's callback clears it.
 * Callbacks run only while this code turns the loop, so they need no locking.
 */
#include "platform/audio_endpoints/PulseConnection.h"

#include <chrono>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

namespace platform::audio {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kConnectLimit = std::chrono::seconds(3);

struct ListRequest {
    std::vector<EndpointState>* out;
    bool failed = false;
};

// Neither flag is set when the server gave no usable answer; missing marks an endpoint known not
// to exist, which Get reports differently from a timeout.
struct GetRequest {
    EndpointState* out;
    bool found = false;
    bool missing = false;
};

// answered tells a reply with empty names from no reply at all.
struct DefaultRequest {
    std::string sink;
    std::string source;
    bool answered = false;
};

struct SuccessRequest {
    bool success = false;
};

template <class Info>
bool PortAvailable(const Info* info)
{
    // An endpoint without ports, or whose port state is unknown, counts as available.
    return !(info->active_port && info->active_port->available == PA_PORT_AVAILABLE_NO);
}

template <class Info>
EndpointState StateOf(const Info* info)
{
    EndpointState s;
    s.name = info->name ? info->name : "";
    s.description = info->description ? info->description : "";
    s.volume = info->volume;
    s.available = PortAvailable(info);
    return s;
}

// Runs once per sink with eol 0, then once more with a positive eol and no info to end the list; a
// negative eol reports an error.
void OnSinkListed(pa_context*, const pa_sink_info* info, int eol, void* userdata)
{
    auto* r = static_cast<ListRequest*>(userdata);
    if (eol < 0)
        r->failed = true;
    else if (!eol && info)
        r->out->push_back(StateOf(info));
}

void OnSourceListed(pa_context*, const pa_source_info* info, int eol, void* userdata)
{
    auto* r = static_cast<ListRequest*>(userdata);
    if (eol < 0)
        r->failed = true;
    else if (!eol && info && info->monitor_of_sink == PA_INVALID_INDEX)
        r->out->push_back(StateOf(info));
}

void OnSinkFound(pa_context* c, const pa_sink_info* info, int eol, void* userdata)
{
    auto* r = static_cast<GetRequest*>(userdata);
    if (eol < 0) {
        // The context's error is that of the reply being handled, so it is read here, before
        // another request can change it.
        r->missing = pa_context_errno(c) == PA_ERR_NOENTITY;
    } else if (!eol && info) {
        *r->out = StateOf(info);
        r->found = true;
    }
}

void OnSourceFound(pa_context* c, const pa_source_info* info, int eol, void* userdata)
{
    auto* r = static_cast<GetRequest*>(userdata);
    if (eol < 0) {
        r->missing = pa_context_errno(c) == PA_ERR_NOENTITY;
    } else if (!eol && info && info->monitor_of_sink == PA_INVALID_INDEX) {
        *r->out = StateOf(info);
        r->found = true;
    } else if (!eol && info) {
        r->missing = true;   // a monitor is no endpoint
    }
}

void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata)
{
    auto* r = static_cast<DefaultRequest*>(userdata);
    if (!info)
        return;
    r->sink = info->default_sink_name ? info->default_sink_name : "";
    r->source = info->default_source_name ? info->default_source_name : "";
    r->answered = true;
}

void OnSuccess(pa_context*, int success, void* userdata)
{
    static_cast<SuccessRequest*>(userdata)->success = success != 0;
}

} // namespace

std::shared_ptr<PulseConnection> PulseConnection::Connect(const std::string& clientName)
{
    // From here on, an early return drops the last reference, and the destructor frees whatever
    // has been created so far.
    std::shared_ptr<PulseConnection> c(new PulseConnection);
    c->m_loop = pa_mainloop_new();
    if (!c->m_loop)
        return nullptr;
    c->m_context = pa_context_new(pa_mainloop_get_api(c->m_loop), clientName.c_str());
    if (!c->m_context)
        return nullptr;
    // Never start a server of our own: a mixer without a server has nothing to show.
    if (pa_context_connect(c->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    auto deadline = Clock::now() + kConnectLimit;
    for (;;) {
        pa_context_state_t state = pa_context_get_state(c->m_context);
        if (state == PA_CONTEXT_READY)
            return c;
        if (!PA_CONTEXT_IS_GOOD(state) || Clock::now() > deadline)
            return nullptr;
        // Waits at most 50000 microseconds (50 ms) per turn, so the deadline above is tested again
        // even when the server sends nothing.
        if (pa_mainloop_prepare(c->m_loop, 50000) < 0 || pa_mainloop_poll(c->m_loop) < 0 || pa_mainloop_dispatch(c->m_loop) < 0)
            return nullptr;
    }
}

PulseConnection::~PulseConnection()
{
    // The probe's callback holds a pointer to this object, so it is cancelled before the
    // disconnect can run callbacks. The loop goes last because the context works through its API.
    if (m_probe) {
        pa_operation_cancel(m_probe);
        pa_operation_unref(m_probe);
    }
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop)
        pa_mainloop_free(m_loop);
}

bool PulseConnection::Alive() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

bool PulseConnection::Answering()
{
    if (m_unanswered) {
        // What the server sent meanwhile, taken without waiting; bounded, so that a server
        // sending without end cannot keep the caller here either.
        for (int i = 0; i < 1000 && m_unanswered && pa_mainloop_iterate(m_loop, 0, nullptr) > 0; ++i) {
        }
    }
    return !m_unanswered;
}

void PulseConnection::NoteUnanswered()
{
    // A lost connection needs no probe: Alive already makes the requests fail.
    if (!Alive())
        return;
    m_unanswered = true;
    // One probe at a time is enough; a second would overwrite the pointer to the first.
    if (m_probe)
        return;
    // The server answers in order: once this is answered, so are the questions before it.
    m_probe = pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info*, void* self) {
            // Runs inside a loop turn of Complete or Answering. An error reply counts as an answer
            // too, since info is not looked at. Clearing m_probe keeps the destructor from
            // releasing it a second time.
            auto* conn = static_cast<PulseConnection*>(self);
            conn->m_unanswered = false;
            pa_operation_unref(conn->m_probe);
            conn->m_probe = nullptr;
        },
        this);
    // With no probe under way nothing would ever clear the flag, and the requests would fail for
    // good.
    if (!m_probe)
        m_unanswered = false;
}

// Takes over the caller's reference to op and releases it on each path. A null op means the
// request could not be sent.
bool PulseConnection::Complete(pa_operation* op)
{
    if (!op)
        return false;
    auto deadline = Clock::now() + kRequestLimit;
    bool ok = true;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        if (!Alive() || Clock::now() > deadline) {
            ok = false;
            break;
        }
        if (pa_mainloop_prepare(m_loop, 50000) < 0 || pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0) {
            ok = false;
            break;
        }
    }
    // Still running here means a timeout, a lost connection or a loop error. An operation that
    // ended without being done was cancelled, as happens when the connection drops.
    if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
        pa_operation_cancel(op);   // its callback must not run into the caller's finished request
        NoteUnanswered();
    } else if (pa_operation_get_state(op) != PA_OPERATION_DONE) {
        ok = false;
    }
    pa_operation_unref(op);
    return ok;
}

bool PulseConnection::List(EDataFlow flow, std::vector<EndpointState>& out)
{
    out.clear();
    if (!Alive() || !Answering())
        return false;
    // r may live on this stack because Complete returns only after the operation has ended or been
    // cancelled.
    ListRequest r{&out};
    pa_operation* op = flow == eRender ? pa_context_get_sink_info_list(m_context, OnSinkListed, &r)
                                       : pa_context_get_source_info_list(m_context, OnSourceListed, &r);
    // An error reply also completes the operation, so r.failed has to be checked as well.
    return Complete(op) && !r.failed;
}

bool PulseConnection::DefaultName(EDataFlow flow, std::string& out)
{
    out.clear();
    if (!Alive() || !Answering())
        return false;
    DefaultRequest r;
    if (!Complete(pa_context_get_server_info(m_context, OnServerInfo, &r)) || !r.answered)
        return false;
    out = flow == eRender ? r.sink : r.source;
    return !out.empty();
}

HRESULT PulseConnection::Get(EDataFlow flow, const std::string& name, EndpointState& out)
{
    // The order sets the result: a lost connection reads as a gone endpoint, a connected but
    // silent server as E_FAIL.
    if (!Alive())
        return AUDCLNT_E_DEVICE_INVALIDATED;
    if (!Answering())
        return E_FAIL;
    GetRequest r{&out};
    pa_operation* op = flow == eRender ? pa_context_get_sink_info_by_name(m_context, name.c_str(), OnSinkFound, &r)
                                       : pa_context_get_source_info_by_name(m_context, name.c_str(), OnSourceFound, &r);
    bool done = Complete(op);
    // Checked before done: the state arrives ahead of the end marker, so it is complete even if
    // the wait for the marker failed.
    if (r.found)
        return S_OK;
    if (r.missing || !Alive())
        return AUDCLNT_E_DEVICE_INVALIDATED;
    // An answer that brought no endpoint means it is gone; no answer on a live connection is
    // E_FAIL.
    return done ? AUDCLNT_E_DEVICE_INVALIDATED : E_FAIL;
}

HRESULT PulseConnection::SetVolume(EDataFlow flow, const std::string& name, const pa_cvolume& volume)
{
    if (!Alive())
        return AUDCLNT_E_DEVICE_INVALIDATED;
    if (!Answering())
        return E_FAIL;
    SuccessRequest r;
    pa_operation* op = flow == eRender ? pa_context_set_sink_volume_by_name(m_context, name.c_str(), &volume, OnSuccess, &r)
                                       : pa_context_set_source_volume_by_name(m_context, name.c_str(), &volume, OnSuccess, &r);
    // Alive is asked again, as the connection may have dropped during the wait.
    if (!Complete(op))
        return Alive() ? E_FAIL : AUDCLNT_E_DEVICE_INVALIDATED;
    return r.success ? S_OK : AUDCLNT_E_DEVICE_INVALIDATED;
}

} // namespace platform::audio
