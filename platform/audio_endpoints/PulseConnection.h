#pragma once
// One client connection to the sound server, driven synchronously on the calling thread: each
// request runs the connection's own main loop until its answer arrives, with a time limit so a
// hung server cannot freeze the caller. Once one request has run out of time, the requests that
// follow fail at once until the server answers again: a user's action that asks several
// questions, and the actions queued behind it, meet one time limit between them, not one each.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <pulse/channelmap.h>
#include <pulse/volume.h>

#include "platform/audio_endpoints/AudioEndpointTypes.h"

struct pa_mainloop;
struct pa_context;
struct pa_operation;

namespace platform::audio {

// How long any one request may wait for the server's answer.
constexpr std::chrono::milliseconds kRequestLimit{3000};

struct EndpointState {
    std::string name;          // the server's unique name
    std::string description;   // the name people see; empty when the server has none
    pa_cvolume volume{};
    bool available = true;     // false when its active port is known to be unplugged
};

class PulseConnection {
public:
    // Null when no server answers.
    static std::shared_ptr<PulseConnection> Connect(const std::string& clientName);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // The endpoints of one direction in the server's order, monitors left out.
    bool List(EDataFlow flow, std::vector<EndpointState>& out);
    // The unique name of the server's default endpoint of the direction.
    bool DefaultName(EDataFlow flow, std::string& out);
    // S_OK, AUDCLNT_E_DEVICE_INVALIDATED when the endpoint or the server is gone, E_FAIL otherwise.
    HRESULT Get(EDataFlow flow, const std::string& name, EndpointState& out);
    HRESULT SetVolume(EDataFlow flow, const std::string& name, const pa_cvolume& volume);

private:
    PulseConnection() = default;
    bool Alive() const;
    // Runs the loop until the operation ends; false when it failed or ran out of time.
    bool Complete(pa_operation* op);
    // False while the server has not answered since a request ran out of time: nothing is then
    // asked, so no question waits in line behind the unanswered ones.
    bool Answering();
    // A request ran out of time: the requests fail at once until the server answers a question
    // sent now.
    void NoteUnanswered();

    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_unanswered = false;
    pa_operation* m_probe = nullptr;   // the question whose answer ends m_unanswered
};

} // namespace platform::audio
