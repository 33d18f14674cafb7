#include "platform/wave/PulseWaveBackend.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>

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
        conn.WaitLocked(pa_context_get_source_info_list(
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
        state.inputs.insert(state.inputs.end(), state.monitors.begin(), state.monitors.end());
    } else {
        conn.WaitLocked(pa_context_get_sink_info_list(
            ctx,
            [](pa_context*, const pa_sink_info* info, int eol, void* ud) {
                auto* st = static_cast<ListState*>(ud);
                if (eol) {
                    PulseConnection::Instance().Signal();
                    return;
                }
                st->inputs.push_back({info->name, info->description ? info->description : info->name});
            },
            &state));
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
        pa_sample_spec sampleFormat{SampleFormat(f), f.nSamplesPerSec, static_cast<uint8_t>(f.nChannels)};
        pa_channel_map map;
        pa_channel_map_init_auto(&map, f.nChannels, PA_CHANNEL_MAP_DEFAULT);
        m_stream = pa_stream_new(ctx, GetDirection() == Direction::Input ? "Pexamon capture" : "Pexamon playback",
                                 &sampleFormat, &map);
        if (!m_stream)
            return WAVE_ERR_BADFORMAT;
        pa_stream_set_state_callback(m_stream, &PulseWaveDevice::StateCallback, this);
        const char* dev = deviceName.empty() ? nullptr : deviceName.c_str();
        // Input waits for Start; output plays what is queued unless paused. A device chosen by
        // number stays that device (when it goes away the stream fails, as an unplugged card
        // does); the default device follows the server's default.
        int flagBits = PA_STREAM_ADJUST_LATENCY;
        if (GetDirection() == Direction::Input)
            flagBits |= PA_STREAM_START_CORKED;
        if (dev)
            flagBits |= PA_STREAM_DONT_MOVE;
        auto flags = static_cast<pa_stream_flags_t>(flagBits);
        int rc;
        if (GetDirection() == Direction::Input) {
            // Small fragments keep the display close to the sound; the buffers may be larger.
            pa_buffer_attr attr{static_cast<uint32_t>(-1), static_cast<uint32_t>(-1), static_cast<uint32_t>(-1),
                                static_cast<uint32_t>(-1), BytesFor(f, 10000)};
            pa_stream_set_read_callback(m_stream, &PulseWaveDevice::ReadCallback, this);
            rc = pa_stream_connect_record(m_stream, dev, &attr, flags);
        } else {
            pa_buffer_attr attr = PlaybackAttr(BytesFor(f, 10000));
            pa_stream_set_write_callback(m_stream, &PulseWaveDevice::WriteCallback, this);
            rc = pa_stream_connect_playback(m_stream, dev, &attr, flags, nullptr, nullptr);
        }
        if (rc < 0)
            return FromServerError(pa_context_errno(ctx));
        for (;;) {
            pa_stream_state_t s = pa_stream_get_state(m_stream);
            if (s == PA_STREAM_READY) {
                m_connected = true;
                return WAVE_OK;
            }
            if (!PA_STREAM_IS_GOOD(s))
                return FromServerError(pa_context_errno(ctx));
            PulseConnection::Instance().Wait();
        }
    }

    void DisconnectLocked()
    {
        if (!m_stream)
            return;
        m_connected = false;
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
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
        if (GetDirection() == Direction::Input)
            DiscardLocked();
        Cork(false);
        if (GetDirection() == Direction::Output)
            FeedLocked();
        return WAVE_OK;
    }

    WaveResult OnStop() override
    {
        PulseConnection::Lock lock;
        if (!m_connected)
            return WAVE_OK;
        Cork(true);
        if (GetDirection() == Direction::Input)
            DrainLocked();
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
        } else {
            if (pa_operation* op = pa_stream_flush(m_stream, nullptr, nullptr))
                pa_operation_unref(op);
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
            AdjustPlaybackLocked(header->bufferLength);
            FeedLocked();
        }
    }

    void OnClose() override
    {
        PulseConnection::Lock lock;
        DisconnectLocked();
    }

private:
    // The server holds about two device buffers ahead of what is heard, and asks for one at a time.
    pa_buffer_attr PlaybackAttr(uint32_t bufferBytes) const
    {
        uint32_t minimum = BytesFor(Format(), 10000);
        uint32_t b = std::max(bufferBytes, minimum);
        return pa_buffer_attr{static_cast<uint32_t>(-1), 2 * b, static_cast<uint32_t>(-1), b, static_cast<uint32_t>(-1)};
    }

    void AdjustPlaybackLocked(uint32_t len)
    {
        // Every buffer of a run has the size of the first one, so this asks the server once.
        if (len == m_attrBytes)
            return;
        m_attrBytes = len;
        pa_buffer_attr attr = PlaybackAttr(len);
        if (pa_operation* op = pa_stream_set_buffer_attr(m_stream, &attr, nullptr, nullptr))
            pa_operation_unref(op);
    }

    void Cork(bool cork)
    {
        if (pa_operation* op = pa_stream_cork(m_stream, cork ? 1 : 0, nullptr, nullptr))
            pa_operation_unref(op);
    }

    // Moves what the server delivered into the queued buffers; what does not fit stays with the
    // server until a buffer is queued, so a busy UI thread loses nothing while the server holds it.
    void DrainLocked()
    {
        while (m_connected) {
            if (!m_peeked) {
                const void* data = nullptr;
                size_t n = 0;
                if (pa_stream_peek(m_stream, &data, &n) < 0 || n == 0)
                    return;
                m_peeked = true;
                m_peekData = static_cast<const uint8_t*>(data);
                m_peekLength = n;
                m_peekOffset = 0;
            }
            if (!Running()) {
                DropPeekLocked();
                continue;
            }
            size_t rest = m_peekLength - m_peekOffset;
            size_t taken;
            if (m_peekData) {
                taken = DeliverInput(m_peekData + m_peekOffset, rest);
            } else {
                taken = DeliverSilence(rest);
                CountLost(taken);
            }
            m_peekOffset += taken;
            if (m_peekOffset < m_peekLength)
                return;
            DropPeekLocked();
        }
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
        }
    }

    void DropPeekLocked()
    {
        pa_stream_drop(m_stream);
        m_peeked = false;
        m_peekData = nullptr;
        m_peekLength = m_peekOffset = 0;
    }

    void FeedLocked()
    {
        if (!m_connected || !Running())
            return;
        size_t writable = pa_stream_writable_size(m_stream);
        while (writable > 0 && writable != static_cast<size_t>(-1)) {
            void* buf = nullptr;
            size_t n = writable;
            if (pa_stream_begin_write(m_stream, &buf, &n) < 0 || !buf || n == 0)
                return;
            size_t got = TakeOutput(static_cast<uint8_t*>(buf), n);
            if (got == 0) {
                pa_stream_cancel_write(m_stream);
                return;
            }
            pa_stream_write(m_stream, buf, got, nullptr, 0, PA_SEEK_RELATIVE);
            writable -= std::min(writable, got);
        }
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
    static void WriteCallback(pa_stream*, size_t, void* ud) { static_cast<PulseWaveDevice*>(ud)->FeedLocked(); }

    pa_stream* m_stream = nullptr;
    bool m_connected = false;
    bool m_peeked = false;
    const uint8_t* m_peekData = nullptr;
    size_t m_peekLength = 0;
    size_t m_peekOffset = 0;
    uint32_t m_attrBytes = 0;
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
