/*
 * Keeps the queue of the caller's buffers between the program and a backend. Queue appends a
 * header, the backend's thread fills or completes the one at the front, and PostLocked marks it
 * done and notifies the target. Captured sound that finds no buffer waits in a ring, and what the
 * full ring cannot take is counted in m_lost. m_mutex guards the queue, the ring and the header
 * flags; the backend hooks run without it, because they may call back into methods that lock it.
 */
#include "platform/wave/WaveDevice.h"

#include <algorithm>
#include <cstring>

#include <wx/event.h>

#include "platform/wave/WaveEvent.h"

namespace platform {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

WaveDevice::WaveDevice(Direction direction, const WAVEFORMATEX& format, wxEvtHandler* target)
    : m_id(g_nextId++), m_direction(direction), m_format(format), m_target(target),
      m_running(direction == Direction::Output)
{
    if (direction == Direction::Input && format.nBlockAlign > 0) {
        // Rounded down to whole frames, so the ring wraps between frames: with 6-byte frames, 1000
        // bytes would become 996.
        m_holdCapacity = static_cast<size_t>(format.nAvgBytesPerSec) * kHoldSeconds / format.nBlockAlign * format.nBlockAlign;
        m_hold = std::make_unique<uint8_t[]>(m_holdCapacity);
    }
}

WaveDevice::~WaveDevice() = default;

// For the destructor of a derived class: Close calls virtual hooks, which no longer reach the
// derived class once the base destructor runs.
void WaveDevice::CloseFromDestructor()
{
    if (!m_closed.load())
        Close();
}

WaveResult WaveDevice::CheckOpen() const
{
    return m_closed.load() ? WAVE_ERR_INVALHANDLE : WAVE_OK;
}

WaveResult WaveDevice::Prepare(WaveHeader* header)
{
    if (WaveResult r = CheckOpen())
        return r;
    if (!header || !header->data || header->bufferLength == 0)
        return WAVE_ERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (header->flags & WHDR_INQUEUE)
        return WAVE_ERR_STILLPLAYING;
    header->flags |= WHDR_PREPARED;
    return WAVE_OK;
}

// Works on a closed device too, so buffers can still be released after Close.
WaveResult WaveDevice::Unprepare(WaveHeader* header)
{
    if (!header)
        return WAVE_ERR_INVALPARAM;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (header->flags & WHDR_INQUEUE)
        return WAVE_ERR_STILLPLAYING;
    header->flags &= ~WHDR_PREPARED;
    return WAVE_OK;
}

WaveResult WaveDevice::Queue(WaveHeader* header)
{
    if (WaveResult r = CheckOpen())
        return r;
    if (!header || !header->data || header->bufferLength == 0)
        return WAVE_ERR_INVALPARAM;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!(header->flags & WHDR_PREPARED))
            return WAVE_ERR_UNPREPARED;
        if (header->flags & WHDR_INQUEUE)
            return WAVE_ERR_STILLPLAYING;
        // Tested under the mutex that MarkFailed also holds, so a header is either refused here or
        // given back there, and none stays behind in a failed device.
        if (m_failed.load())
            return WAVE_ERR_NODRIVER;
        header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
        m_hadBuffers = true;
        m_queue.push_back(header);
        if (m_direction == Direction::Input) {
            header->bytesRecorded = 0;
            // Held sound is older than anything still to come, so it goes in first. It may fill
            // the buffer, which is then posted and already out of the queue.
            EmptyHoldLocked();
            // A stopped device gives back what it could fill of the buffer.
            if (!m_running.load() && !m_queue.empty() && m_queue.back() == header && header->bytesRecorded > 0) {
                // With 300 bytes held, a 1000-byte buffer queued on a stopped device comes back at
                // once with bytesRecorded at 300.
                m_queue.pop_back();
                PostLocked(header);
            }
        }
    }
    OnQueued(header);
    return WAVE_OK;
}

WaveResult WaveDevice::Start()
{
    if (WaveResult r = CheckOpen())
        return r;
    if (m_failed.load())
        return WAVE_ERR_NODRIVER;
    // Set before the hook, so that a backend that checks Running() keeps the first sound it gets.
    m_running = true;
    return OnStart();
}

WaveResult WaveDevice::Stop()
{
    if (WaveResult r = CheckOpen())
        return r;
    if (m_direction == Direction::Output) {
        m_running = false;
        return OnStop();
    }
    // What the server delivered up to the stop is taken while the device still runs.
    WaveResult r = OnStop();
    m_running = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only a partly filled buffer goes back; empty ones stay queued for the next Start.
        if (!m_queue.empty() && m_queue.front()->bytesRecorded > 0) {
            WaveHeader* h = m_queue.front();
            m_queue.pop_front();
            PostLocked(h);
        }
    }
    return r;
}

WaveResult WaveDevice::Reset()
{
    if (WaveResult r = CheckOpen())
        return r;
    if (m_direction == Direction::Input)
        m_running = false;
    // The backend drops what it holds first: output already handed to the server is flushed
    // there before its buffers come back.
    WaveResult r = OnReset();
    std::lock_guard<std::mutex> lock(m_mutex);
    ReturnAllLocked();
    return r;
}

void WaveDevice::Close()
{
    if (m_closed.load())
        return;
    // Must come before m_closed is set: Reset refuses a closed device, and the buffers would stay
    // in the queue.
    Reset();
    m_running = false;
    OnClose();
    m_closed = true;
}

void WaveDevice::MarkFailed()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failed = true;
    // Added before ReturnAllLocked sets the held length to zero.
    m_lost += m_holdLength;
    ReturnAllLocked();
}

bool WaveDevice::HasQueued() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_queue.empty();
}

bool WaveDevice::Returned(const WaveHeader* header) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return header && (header->flags & WHDR_DONE) && !(header->flags & WHDR_INQUEUE);
}

// Copies into the queued buffers in order (null bytes: silence); returns the bytes taken.
size_t WaveDevice::FillFrontLocked(const uint8_t* bytes, size_t n)
{
    size_t done = 0;
    while (done < n && !m_queue.empty()) {
        WaveHeader* h = m_queue.front();
        // Above zero each time round, since Queue refuses empty buffers and full ones leave the
        // queue below.
        size_t take = std::min<size_t>(n - done, h->bufferLength - h->bytesRecorded);
        if (bytes)
            std::memcpy(h->data + h->bytesRecorded, bytes + done, take);
        else
            std::memset(h->data + h->bytesRecorded, SilenceByte(), take);
        h->bytesRecorded += static_cast<uint32_t>(take);
        done += take;
        if (h->bytesRecorded == h->bufferLength) {
            m_queue.pop_front();
            PostLocked(h);
        }
    }
    return done;
}

void WaveDevice::EmptyHoldLocked()
{
    while (m_holdLength > 0 && !m_queue.empty()) {
        // One unbroken stretch at a time: with a capacity of 1000, a start of 900 and 300 bytes
        // held, the first run is 100 bytes and the second 200 from the ring's beginning.
        size_t run = std::min(m_holdLength, m_holdCapacity - m_holdStart);
        size_t taken = FillFrontLocked(m_hold.get() + m_holdStart, run);
        m_holdStart = (m_holdStart + taken) % m_holdCapacity;
        m_holdLength -= taken;
    }
}

size_t WaveDevice::StoreInputLocked(const uint8_t* bytes, size_t n)
{
    EmptyHoldLocked();
    // Sound still held means no buffer is left, and new sound must then queue up behind it to keep
    // the order.
    size_t done = m_holdLength == 0 ? FillFrontLocked(bytes, n) : 0;
    // The rest waits for buffers, behind what waits already.
    while (done < n && m_holdLength < m_holdCapacity) {
        size_t end = (m_holdStart + m_holdLength) % m_holdCapacity;
        size_t run = std::min({n - done, m_holdCapacity - m_holdLength, m_holdCapacity - end});
        if (bytes)
            std::memcpy(m_hold.get() + end, bytes + done, run);
        else
            std::memset(m_hold.get() + end, SilenceByte(), run);
        m_holdLength += run;
        done += run;
    }
    // Less than n once the ring is full: the oldest sound is kept and the newest dropped.
    return done;
}

void WaveDevice::DeliverInput(const uint8_t* bytes, size_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lost += n - StoreInputLocked(bytes, n);
}

// All of a hole is sound that was lost, also the part the recording keeps as silence.
void WaveDevice::DeliverSilence(size_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    StoreInputLocked(nullptr, n);
    m_lost += n;
}

// Copies queued sound out for playing and posts each buffer once its last byte is copied. Returns
// less than n when the queue runs dry.
size_t WaveDevice::TakeOutput(uint8_t* out, size_t n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t done = 0;
    while (done < n && !m_queue.empty()) {
        WaveHeader* h = m_queue.front();
        size_t take = std::min<size_t>(n - done, h->bufferLength - m_headOffset);
        std::memcpy(out + done, h->data + m_headOffset, take);
        m_headOffset += take;
        done += take;
        if (m_headOffset == h->bufferLength) {
            m_queue.pop_front();
            m_headOffset = 0;
            PostLocked(h);
        }
    }
    return done;
}

void WaveDevice::CompleteOutput(uint64_t playedBytes, uint64_t startedBytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_completedEnd is where the front buffer starts, in bytes since the last reset. With two
    // 400-byte buffers, 900 bytes played and 300 started, the first is posted, but the second
    // starts at 400 and waits.
    while (!m_queue.empty() && m_completedEnd + m_queue.front()->bufferLength <= playedBytes &&
           m_completedEnd <= startedBytes) {
        WaveHeader* h = m_queue.front();
        m_queue.pop_front();
        m_completedEnd += h->bufferLength;
        PostLocked(h);
    }
}

void WaveDevice::ReturnAllLocked()
{
    while (!m_queue.empty()) {
        WaveHeader* h = m_queue.front();
        m_queue.pop_front();
        PostLocked(h);
    }
    m_headOffset = 0;
    // The backend's count of played bytes has to restart along with this, or later buffers would
    // count as played too early.
    m_completedEnd = 0;
    m_holdStart = m_holdLength = 0;
}

void WaveDevice::PostLocked(WaveHeader* header)
{
    // The flags change before the event is queued, so its receiver finds the header already done.
    header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
    if (m_target) {
        auto kind = m_direction == Direction::Input ? WaveEvent::InputData : WaveEvent::OutputDone;
        // wxQueueEvent takes over the event and may be called from any thread; the header remains
        // the caller's.
        wxQueueEvent(m_target, new WaveEvent(EVT_WAVE_NOTIFY, kind, m_id, header));
    }
}

} // namespace platform
