#include "platform/wave/PulseWaveBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>

#include "platform/wave/CaptureGapCounter.h"
#include "platform/wave/PulseConnection.h"

namespace platform {

namespace {

struct ServerDevice {
    std::string name;
    std::string description;
};

struct ListState {
    std::vector<ServerDevice> inputs;
    std::vector<ServerDevice> monitors;
};

// With the connection locked.
std::vector<ServerDevice> ListLocked(WaveDevice::Direction direction)
{
    PulseConnection& conn = PulseConnection::Instance();
    pa_context* ctx = conn.ContextLocked();
    if (!ctx)
        return {};
    ListState state;
    if (direction == WaveDevice::Direction::Input) {
        bool answered = conn.WaitLocked(pa_context_get_source_info_list(
            ctx,
            [](pa_context*, const pa_source_info* info, int eol, void* ud) {
                auto* st = static_cast<ListState*>(ud);
                if (eol) {
                    PulseConnection::Instance().Signal();
                    return;
                }
                ServerDevice d{info->name, info->description ? info->description : info->name};
                (info->monitor_of_sink == PA_INVALID_INDEX ? st->inputs : st->monitors).push_back(d);
            },
            &state));
        if (!answered)
            return {};
        state.inputs.insert(state.inputs.end(), state.monitors.begin(), state.monitors.end());
    } else {
        if (!conn.WaitLocked(pa_context_get_sink_info_list(
            ctx,
            [](pa_context*, const pa_sink_info* info, int eol, void* ud) {
                auto* st = static_cast<ListState*>(ud);
                if (eol) {
                    PulseConnection::Instance().Signal();
                    return;
                }
                st->inputs.push_back({info->name, info->description ? info->description : info->name});
            },
            &state)))
            return {};
    }
    return state.inputs;
}

pa_sample_format_t SampleFormat(const WAVEFORMATEX& f)
{
    switch (f.wBitsPerSample) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    default: return PA_SAMPLE_S24LE;
    }
}

WaveResult FromServerError(int error)
{
    switch (error) {
    case PA_ERR_NOENTITY: return WAVE_ERR_BADDEVICEID;
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID: return WAVE_ERR_BADFORMAT;
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
    case PA_ERR_NODATA: return WAVE_ERR_NODRIVER;
    default: return WAVE_ERR_ERROR;
    }
}

// The server's longest stream queue.
constexpr uint32_t kServerQueueBytes = 4u * 1024 * 1024;
// How much sound the server moves at once, each way. A graph server (PipeWire) runs its whole
// graph in periods of the shortest latency a stream asks for, and a period its threads miss is
// played as silence; on a busy machine they miss a 5 ms period now and then, so this asks for the
// period a desktop's graph runs at anyway (1024 frames at 48 kHz).
constexpr unsigned kServerPeriodUsec = 25000;
// Output: the server's queue at first (it grows as buffers are queued), and how often the server
// is asked how far it has played.
constexpr unsigned kInitialQueueUsec = 100000;
constexpr unsigned kPollUsec = 2000;
constexpr pa_usec_t kLongestProjectionUsec = 20000;
// A graph server plays only whole periods: what is left of the last buffers, less than a period,
// waits for more sound while the sink plays silence. Silence after it lets it be played: this
// much at a time, once more each time this long has passed and the stream still stands (a
// desktop's graph takes up to 2048 frames at once, one set to run long periods 8192).
constexpr unsigned kTailPushUsec = 50000;
// Input: how often the server is asked how much it has captured for the stream, and how far what
// it captured may fall behind the time that passed before the difference counts as sound it
// dropped (the server moves the source's sound in blocks of about a period, and tells its
// latency only roughly).
constexpr pa_usec_t kCaptureCheckUsec = 250000;
constexpr pa_usec_t kCaptureGapUsec = 4 * kServerPeriodUsec;

// Bytes of the format nearest to a duration, in whole frames.
uint32_t BytesFor(const WAVEFORMATEX& f, unsigned microseconds)
{
    uint64_t frames = static_cast<uint64_t>(f.nSamplesPerSec) * microseconds / 1000000;
    return static_cast<uint32_t>(std::max<uint64_t>(frames, 1) * f.nBlockAlign);
}

class PulseWaveDevice : public WaveDevice {
public:
    PulseWaveDevice(Direction direction, const WAVEFORMATEX& format, wxEvtHandler* target)
        : WaveDevice(direction, format, target)
    {
    }
    ~PulseWaveDevice() override { CloseFromDestructor(); }

    // With the connection locked.
    WaveResult ConnectLocked(pa_context* ctx, const std::string& deviceName)
    {
        const WAVEFORMATEX& f = Format();
        m_spec = pa_sample_spec{SampleFormat(f), f.nSamplesPerSec, static_cast<uint8_t>(f.nChannels)};
        m_gaps = CaptureGapCounter(f.nSamplesPerSec, static_cast<uint32_t>(pa_frame_size(&m_spec)), kCaptureGapUsec);
        pa_channel_map map;
        pa_channel_map_init_auto(&map, f.nChannels, PA_CHANNEL_MAP_DEFAULT);
        m_stream = pa_stream_new(ctx, GetDirection() == Direction::Input ? "Pexamon capture" : "Pexamon playback",
                                 &m_spec, &map);
        if (!m_stream)
            return WAVE_ERR_BADFORMAT;
        pa_stream_set_state_callback(m_stream, &PulseWaveDevice::StateCallback, this);
        pa_stream_set_underflow_callback(m_stream, &PulseWaveDevice::UnderflowCallback, this);
        pa_stream_set_overflow_callback(m_stream, &PulseWaveDevice::OverflowCallback, this);
        const char* dev = deviceName.empty() ? nullptr : deviceName.c_str();
        // A device chosen by number stays that device (when it goes away the stream fails, as
        // an unplugged card does); the default device follows the server's default.
        int flagBits = dev ? PA_STREAM_DONT_MOVE : 0;
        int rc;
        if (GetDirection() == Direction::Input) {
            // Input waits for Start. Fragments of one server period keep the display close to
            // the sound. The server's queue is the longest it keeps, for the moments our own
            // thread cannot drain it; the device holds seconds more (WaveDevice).
            flagBits |= PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED;
            pa_buffer_attr attr{kServerQueueBytes, static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                                static_cast<uint32_t>(-1), BytesFor(f, kServerPeriodUsec)};
            pa_stream_set_read_callback(m_stream, &PulseWaveDevice::ReadCallback, this);
            rc = pa_stream_connect_record(m_stream, dev, &attr, static_cast<pa_stream_flags_t>(flagBits));
        } else {
            // Every queued buffer is handed to the server at once, so the server holds all of
            // them; the sink takes one period ahead (early requests: its latency is minreq).
            flagBits |= PA_STREAM_EARLY_REQUESTS;
            m_tlength = BytesFor(f, kInitialQueueUsec);
            pa_buffer_attr attr{kServerQueueBytes, m_tlength, f.nBlockAlign, BytesFor(f, kServerPeriodUsec),
                                static_cast<uint32_t>(-1)};
            m_timer = pa_context_rttime_new(ctx, PA_USEC_INVALID, &PulseWaveDevice::TimerCallback, this);
            rc = pa_stream_connect_playback(m_stream, dev, &attr, static_cast<pa_stream_flags_t>(flagBits), nullptr,
                                            nullptr);
        }
        if (rc < 0)
            return FromServerError(pa_context_errno(ctx));
        PulseConnection::Instance().WaitUntilLocked([this] {
            pa_stream_state_t s = pa_stream_get_state(m_stream);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        });
        pa_stream_state_t s = pa_stream_get_state(m_stream);
        if (s == PA_STREAM_READY) {
            m_connected = true;
            return WAVE_OK;
        }
        return PA_STREAM_IS_GOOD(s) ? WAVE_ERR_NODRIVER : FromServerError(pa_context_errno(ctx));
    }

    void DisconnectLocked()
    {
        if (!m_stream)
            return;
        m_connected = false;
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
        pa_stream_set_overflow_callback(m_stream, nullptr, nullptr);
        // An answer still on its way must not reach a device that is gone.
        if (m_timing) {
            pa_operation_cancel(m_timing);
            pa_operation_unref(m_timing);
            m_timing = nullptr;
        }
        if (m_timer) {
            pa_mainloop_api* api = pa_threaded_mainloop_get_api(PulseConnection::Instance().Loop());
            api->time_free(m_timer);
            m_timer = nullptr;
        }
        if (m_peeked)
            pa_stream_drop(m_stream);
        m_peeked = false;
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }

protected:
    WaveResult OnStart() override
    {
        PulseConnection::Lock lock;
        if (!m_connected)
            return WAVE_ERR_NODRIVER;
        if (GetDirection() == Direction::Input) {
            DiscardLocked();
            ForgetCaptureTimingLocked();
        } else {
            m_clockRunning = false;
        }
        Cork(false);
        return WAVE_OK;
    }

    WaveResult OnStop() override
    {
        PulseConnection::Lock lock;
        if (!m_connected)
            return WAVE_OK;
        if (GetDirection() == Direction::Input) {
            // Everything the server captured before it stopped comes before its answer.
            PulseConnection::Instance().WaitLocked(pa_stream_cork(
                m_stream, 1, [](pa_stream*, int, void*) { PulseConnection::Instance().Signal(); }, nullptr));
            DrainLocked();
            ForgetCaptureTimingLocked();
        } else {
            Cork(true);
            m_samplePlaying = false;
            m_clockRunning = false;
        }
        return WAVE_OK;
    }

    WaveResult OnReset() override
    {
        PulseConnection::Lock lock;
        if (!m_connected)
            return WAVE_OK;
        if (GetDirection() == Direction::Input) {
            Cork(true);
            DiscardLocked();
            ForgetCaptureTimingLocked();
        } else {
            // What the server still holds is dropped; counting starts again with the next buffer.
            if (pa_operation* op = pa_stream_flush(m_stream, nullptr, nullptr))
                pa_operation_unref(op);
            m_written = 0;
            m_played = 0;
            m_pushes.clear();
            m_tailWaiting = false;
            m_sampleValid = false;
            m_clockRunning = false;
        }
        return WAVE_OK;
    }

    void OnQueued(WaveHeader* header) override
    {
        PulseConnection::Lock lock;
        if (!m_connected)
            return;
        if (GetDirection() == Direction::Input) {
            DrainLocked();
        } else {
            WriteLocked(header);
        }
    }

    void OnClose() override
    {
        PulseConnection::Lock lock;
        DisconnectLocked();
    }

private:
    // The whole buffer goes to the server now; the queue there is made long enough to take
    // every buffer that is waiting to be played.
    void WriteLocked(WaveHeader* header)
    {
        const uint64_t waiting = m_written - m_played + header->bufferLength;
        if (waiting > m_tlength) {
            m_tlength = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(waiting, 2ull * m_tlength),
                                                                 kServerQueueBytes));
            pa_buffer_attr attr{kServerQueueBytes, m_tlength, Format().nBlockAlign,
                                BytesFor(Format(), kServerPeriodUsec), static_cast<uint32_t>(-1)};
            if (pa_operation* op = pa_stream_set_buffer_attr(m_stream, &attr, nullptr, nullptr))
                pa_operation_unref(op);
        }
        if (pa_stream_write(m_stream, header->data, header->bufferLength, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;   // the stream is failing; its state callback gives the buffers back
        m_written += header->bufferLength;
        ArmTimerLocked();
    }

    // After the stream ran dry, while it stands where it stood: silence after the sound of ours
    // that waits there (less than the period the server reads at once), until the server plays.
    void FollowTailLocked()
    {
        const pa_usec_t now = pa_rtclock_now();
        if (!m_tailWaiting || !Running())
            return;
        if (m_tailPushAt != 0 && m_sampleRead > m_tailRead) {
            m_tailWaiting = false;   // it plays again
            return;
        }
        if (m_tailPushAt != 0 && now - m_tailPushAt < kTailPushUsec)
            return;
        m_tailRead = m_sampleRead;
        m_tailPushAt = now;
        m_tailWaiting = PushTailLocked();
    }

    // False when no sound of ours waits at the server.
    bool PushTailLocked()
    {
        const uint64_t read = static_cast<uint64_t>(std::max<int64_t>(m_sampleRead, 0));
        if (read >= m_written)
            return false;   // the stream really ran dry
        if (!m_pushes.empty() && m_pushes.back().at + m_pushes.back().length == m_written && read >= m_pushes.back().at)
            return false;   // only our own silence waits
        std::vector<uint8_t> silence(BytesFor(Format(), kTailPushUsec), SilenceByte());
        if (pa_stream_write(m_stream, silence.data(), silence.size(), nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return false;   // the stream is failing
        m_pushes.push_back({m_written, silence.size()});
        m_written += silence.size();
        return true;
    }

    // The clock starts where the position stood when the stream began to play, and stops with
    // it. Should the server's read position run more than two periods ahead of it (a sink whose
    // clock runs a little faster), it starts again a period behind that.
    void FollowClockLocked()
    {
        if (!m_samplePlaying) {
            m_clockRunning = false;
            return;
        }
        const int64_t period = BytesFor(Format(), kServerPeriodUsec);
        const int64_t clock = m_clockAt + static_cast<int64_t>(pa_usec_to_bytes(m_sampleTime - std::min(m_sampleTime, m_clockTime), &m_spec));
        if (!m_clockRunning) {
            m_clockRunning = true;
            m_clockAt = static_cast<int64_t>(m_played);
            m_clockTime = m_sampleTime;
        } else if (m_sampleRead - clock > 2 * period) {
            m_clockAt = m_sampleRead - period;
            m_clockTime = m_sampleTime;
        }
    }

    // Bytes of the queued buffers in the first `written` bytes handed to the server.
    uint64_t BufferBytes(uint64_t written) const
    {
        uint64_t ours = written;
        for (const Push& p : m_pushes) {
            if (written <= p.at)
                break;
            ours -= std::min(written - p.at, p.length);
        }
        return ours;
    }

    // While buffers wait, the server is asked where it stands every few milliseconds.
    void ArmTimerLocked()
    {
        if (!m_timer || m_timerArmed)
            return;
        pa_context_rttime_restart(pa_stream_get_context(m_stream), m_timer, pa_rtclock_now() + kPollUsec);
        m_timerArmed = true;
    }

    static void TimerCallback(pa_mainloop_api*, pa_time_event*, const timeval*, void* ud)
    {
        auto* self = static_cast<PulseWaveDevice*>(ud);
        self->m_timerArmed = false;
        if (!self->m_connected || !self->HasQueued())
            return;
        self->AdvanceLocked();
        if (!self->m_timing)
            self->m_timing = pa_stream_update_timing_info(self->m_stream, &PulseWaveDevice::TimingCallback, self);
        self->ArmTimerLocked();
    }

    // Where the server's read position stood (what the sink has taken from the stream to play),
    // in bytes written since the last reset, and when.
    static void TimingCallback(pa_stream* s, int success, void* ud)
    {
        auto* self = static_cast<PulseWaveDevice*>(ud);
        if (self->m_timing) {
            pa_operation_unref(self->m_timing);
            self->m_timing = nullptr;
        }
        const pa_timing_info* ti = success ? pa_stream_get_timing_info(s) : nullptr;
        if (!self->m_connected || !ti || ti->write_index_corrupt || ti->read_index_corrupt)
            return;
        // The write index counts every byte written so far, also those written after the
        // server measured.
        self->m_sampleRead = static_cast<int64_t>(self->m_written) - std::max<int64_t>(ti->write_index - ti->read_index, 0);
        self->m_sampleTime = pa_rtclock_now() - std::min<pa_usec_t>(pa_timeval_age(&ti->timestamp), kLongestProjectionUsec);
        self->m_samplePlaying = ti->playing != 0;
        self->m_sampleValid = true;
        self->FollowClockLocked();
        self->FollowTailLocked();
        self->AdvanceLocked();
    }

    // A buffer has been played once the read position has passed its end. Between two answers
    // of the server the position moves on at the rate of the sound while the stream plays (for
    // a short while only: a stream that ran dry stops, and the underflow says so). A graph
    // server takes a whole period at once, often more than a buffer: a buffer also waits until
    // the sound's own clock, started where the stream began to play, has reached its start.
    void AdvanceLocked()
    {
        if (!m_sampleValid || !Running())
            return;
        const pa_usec_t now = pa_rtclock_now();
        int64_t read = m_sampleRead;
        if (m_samplePlaying)
            read += static_cast<int64_t>(pa_usec_to_bytes(std::min(now - m_sampleTime, kLongestProjectionUsec), &m_spec));
        m_played = static_cast<uint64_t>(
            std::clamp<int64_t>(read, static_cast<int64_t>(m_played), static_cast<int64_t>(m_written)));
        uint64_t started = UINT64_MAX;
        if (m_clockRunning) {
            const int64_t clock = m_clockAt + static_cast<int64_t>(pa_usec_to_bytes(now - m_clockTime, &m_spec));
            started = BufferBytes(static_cast<uint64_t>(std::clamp<int64_t>(clock, 0, static_cast<int64_t>(m_written))));
        }
        CompleteOutput(BufferBytes(m_played), started);
    }

    void Cork(bool cork)
    {
        if (pa_operation* op = pa_stream_cork(m_stream, cork ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // Moves what the server delivered into the device at once: into the queued buffers, or
    // held until buffers are queued, so that a busy UI thread loses nothing.
    void DrainLocked()
    {
        while (m_connected) {
            const void* data = nullptr;
            size_t n = 0;
            if (pa_stream_peek(m_stream, &data, &n) < 0 || n == 0)
                break;
            m_peeked = true;
            if (Running()) {
                if (data) {
                    DeliverInput(static_cast<const uint8_t*>(data), n);
                } else {
                    DeliverSilence(n);   // a hole in what the server captured
                }
            }
            m_consumed += n;
            DropPeekLocked();
        }
        AskCaptureTimingLocked();
    }

    // The server is asked now and then how much it has captured, for the sound it drops and
    // tells no client of (CaptureGapCounter).
    void AskCaptureTimingLocked()
    {
        const pa_usec_t now = pa_rtclock_now();
        if (!m_connected || !Running() || m_timing || now - m_captureAskedAt < kCaptureCheckUsec)
            return;
        m_captureAskedAt = now;
        m_timing = pa_stream_update_timing_info(m_stream, &PulseWaveDevice::CaptureTimingCallback, this);
    }

    // Starts the comparison afresh: the stream stands while corked.
    void ForgetCaptureTimingLocked()
    {
        if (m_timing) {
            pa_operation_cancel(m_timing);
            pa_operation_unref(m_timing);
            m_timing = nullptr;
        }
        m_gaps.Forget();
        m_captureAskedAt = 0;
    }

    // Each answer gives the sound captured: what we took from the stream, what waits for us at
    // the server, and the source's latency.
    static void CaptureTimingCallback(pa_stream* s, int success, void* ud)
    {
        auto* self = static_cast<PulseWaveDevice*>(ud);
        if (self->m_timing) {
            pa_operation_unref(self->m_timing);
            self->m_timing = nullptr;
        }
        const pa_timing_info* ti = success ? pa_stream_get_timing_info(s) : nullptr;
        if (!self->m_connected || !self->Running() || !ti || ti->write_index_corrupt || ti->read_index_corrupt)
            return;
        // Where the server's measurement stands on our clock, also when its answer waited for us.
        const pa_usec_t at = pa_rtclock_now() - std::min(pa_timeval_age(&ti->timestamp), pa_rtclock_now());
        const int64_t captured = static_cast<int64_t>(self->m_consumed) + (ti->write_index - ti->read_index) +
                                 static_cast<int64_t>(pa_usec_to_bytes(ti->source_usec, &self->m_spec));
        // Until the source has delivered something it may still be starting.
        if (ti->write_index <= 0)
            return;
        if (const uint64_t lost = self->m_gaps.Answer(at, captured))
            self->CountLost(lost);
    }

    void DiscardLocked()
    {
        for (;;) {
            if (m_peeked) {
                DropPeekLocked();
                continue;
            }
            const void* data = nullptr;
            size_t n = 0;
            if (pa_stream_peek(m_stream, &data, &n) < 0 || n == 0)
                return;
            m_peeked = true;
            m_consumed += n;
        }
    }

    void DropPeekLocked()
    {
        pa_stream_drop(m_stream);
        m_peeked = false;
    }

    static void StateCallback(pa_stream* s, void* ud)
    {
        auto* self = static_cast<PulseWaveDevice*>(ud);
        if (self->m_connected && !PA_STREAM_IS_GOOD(pa_stream_get_state(s))) {
            self->m_connected = false;
            self->MarkFailed();
        }
        PulseConnection::Instance().Signal();
    }

    static void ReadCallback(pa_stream*, size_t, void* ud) { static_cast<PulseWaveDevice*>(ud)->DrainLocked(); }
    // The server's next answer on where it stands tells whether sound of ours waits there.
    static void UnderflowCallback(pa_stream*, void* ud)
    {
        auto* self = static_cast<PulseWaveDevice*>(ud);
        self->CountUnderflow();
        self->m_clockRunning = false;
        self->m_samplePlaying = false;
        if (self->m_connected && self->HasQueued()) {
            self->m_tailWaiting = true;
            self->m_tailPushAt = 0;
            if (!self->m_timing)
                self->m_timing = pa_stream_update_timing_info(self->m_stream, &PulseWaveDevice::TimingCallback, self);
        }
    }
    static void OverflowCallback(pa_stream*, void* ud) { static_cast<PulseWaveDevice*>(ud)->CountOverflow(); }

    pa_stream* m_stream = nullptr;
    pa_sample_spec m_spec{};
    bool m_connected = false;
    bool m_peeked = false;
    // Output, all under the connection's lock: bytes handed to the server and played since the
    // last reset, our silence after a waiting tail included.
    struct Push {
        uint64_t at, length;
    };
    uint64_t m_written = 0;
    uint64_t m_played = 0;
    std::vector<Push> m_pushes;
    // The stream ran dry with buffers queued: where it stood, and when silence last went after it.
    bool m_tailWaiting = false;
    int64_t m_tailRead = 0;
    pa_usec_t m_tailPushAt = 0;
    uint32_t m_tlength = 0;
    bool m_sampleValid = false;
    bool m_samplePlaying = false;
    int64_t m_sampleRead = 0;
    pa_usec_t m_sampleTime = 0;
    // The sound's clock while the stream plays: where the position stood when it began, and when.
    bool m_clockRunning = false;
    int64_t m_clockAt = 0;
    pa_usec_t m_clockTime = 0;
    pa_time_event* m_timer = nullptr;
    bool m_timerArmed = false;
    pa_operation* m_timing = nullptr;   // the server's answer on where it stands, awaited
    // Input: bytes taken from the stream since it was made, when the server was last asked how
    // much it has captured, and its answers so far.
    uint64_t m_consumed = 0;
    pa_usec_t m_captureAskedAt = 0;
    CaptureGapCounter m_gaps{0, 1, kCaptureGapUsec};
};

} // namespace

std::vector<std::string> PulseWaveBackend::DeviceNames(WaveDevice::Direction direction)
{
    PulseConnection::Lock lock;
    std::vector<std::string> names;
    for (const auto& d : ListLocked(direction))
        names.push_back(d.description);
    return names;
}

WaveResult PulseWaveBackend::Open(WaveDevice::Direction direction, int device, const WAVEFORMATEX& format,
                                  wxEvtHandler* target, std::unique_ptr<WaveDevice>& out)
{
    out.reset();
    if (!IsSupportedWaveFormat(format))
        return WAVE_ERR_BADFORMAT;
    PulseConnection::Lock lock;
    pa_context* ctx = PulseConnection::Instance().ContextLocked();
    if (!ctx)
        return WAVE_ERR_NODRIVER;
    std::string name;
    if (device != kDefaultWaveDevice) {
        std::vector<ServerDevice> list = ListLocked(direction);
        if (device < 0 || static_cast<size_t>(device) >= list.size())
            return WAVE_ERR_BADDEVICEID;
        name = list[device].name;
    }
    auto dev = std::make_unique<PulseWaveDevice>(direction, format, target);
    WaveResult r = dev->ConnectLocked(ctx, name);
    if (r != WAVE_OK) {
        dev->DisconnectLocked();
        // The device must not reach for the lock we hold while it is destroyed.
        PulseWaveDevice* raw = dev.release();
        pa_threaded_mainloop_unlock(PulseConnection::Instance().Loop());
        delete raw;
        pa_threaded_mainloop_lock(PulseConnection::Instance().Loop());
        return r;
    }
    out = std::move(dev);
    return WAVE_OK;
}

} // namespace platform
