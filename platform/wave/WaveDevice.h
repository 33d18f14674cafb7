#pragma once
// An open wave-in or wave-out device: fixed-size buffers queued in order, a notification for each
// buffer that is filled (input) or has been played (output), reset giving every queued buffer
// back at once. The queue lives here; a backend (the sound server, or the scripted device of the
// tests) moves the bytes on a thread of its own: DeliverInput fills input buffers; an output
// backend either hands each buffer to the server when it is queued and reports how far the
// server has played (CompleteOutput), or pulls the bytes as it plays them (TakeOutput).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/wave/WaveFormat.h"
#include "platform/wave/WaveHeader.h"
#include "platform/wave/WaveResult.h"

class wxEvtHandler;

namespace platform {

class WaveDevice {
public:
    enum class Direction { Input, Output };
    // Input: how much sound the device holds while no buffer is queued.
    static constexpr unsigned kHoldSeconds = 8;

    virtual ~WaveDevice();
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;

    // Never reused within the process: notifications carry it.
    uint64_t Id() const { return m_id; }
    Direction GetDirection() const { return m_direction; }
    const WAVEFORMATEX& Format() const { return m_format; }

    WaveResult Prepare(WaveHeader* header);
    // Refused with WAVE_ERR_STILLPLAYING while the device holds the buffer.
    WaveResult Unprepare(WaveHeader* header);
    // Input: an empty buffer to fill (bytesRecorded starts at 0); sound held back while no buffer
    // was queued goes into it first. Output: bufferLength bytes to play.
    WaveResult Queue(WaveHeader* header);
    // Input: starts capturing. Output: releases output held by Pause.
    WaveResult Start();
    // Input: stops capturing; what was captured up to now is delivered into the queued buffers,
    // a partly filled one is given back, and what did not fit stays held for the buffers queued
    // next. Output: holds the output; buffers queued meanwhile wait (pausing before the first
    // write primes the queue).
    WaveResult Stop();
    WaveResult Restart() { return Start(); }
    WaveResult Pause() { return Stop(); }
    // Gives every queued buffer back at once; input stops and drops what it held, output drops
    // what was not yet played.
    WaveResult Reset();
    // Resets and disconnects. Once it returns the device posts nothing more; operations then
    // answer WAVE_ERR_INVALHANDLE.
    void Close();

    // Set once the device has gone away (server lost, device unplugged); queued buffers were given
    // back and every later Queue or Start fails with WAVE_ERR_NODRIVER.
    bool Failed() const { return m_failed.load(); }
    // Bytes of sound the device could not deliver (gaps filled with silence, or captured while
    // no buffer could take them).
    uint64_t LostBytes() const { return m_lost.load(); }
    // The device has given this buffer back (its notification is posted or on its way).
    bool Returned(const WaveHeader* header) const;
    // Some buffer has been queued since the device was opened: notifications may be on their way.
    bool HasHadBuffers() const { return m_hadBuffers.load(); }
    // Times the server's stream ran dry (output) or its queue overflowed, as the server told.
    uint64_t Underflows() const { return m_underflows.load(); }
    uint64_t Overflows() const { return m_overflows.load(); }

protected:
    WaveDevice(Direction direction, const WAVEFORMATEX& format, wxEvtHandler* target);

    // Hooks for the backend, called on the caller's thread with no lock of ours held.
    virtual WaveResult OnStart() { return WAVE_OK; }
    virtual WaveResult OnStop() { return WAVE_OK; }
    virtual WaveResult OnReset() { return WAVE_OK; }
    virtual void OnQueued(WaveHeader* /*header*/) {}
    // Disconnect; no backend thread may touch the device once this returns.
    virtual void OnClose() {}
    // Backends' destructors call this, as the hooks cannot be reached from ours.
    void CloseFromDestructor();

    // For the backend's thread. Input: copies bytes into the queued buffers in order, posting
    // each one that is full; what finds no buffer is held (a few seconds of it, so that a busy
    // user-interface thread loses nothing), and only what does not fit there is lost (counted).
    void DeliverInput(const uint8_t* bytes, size_t n);
    // A hole in what the server captured: silence in its place, as far as it fits, and all of
    // it counted as lost.
    void DeliverSilence(size_t n);
    // Output: copies up to n bytes out of the queued buffers, posting each one that is used up.
    size_t TakeOutput(uint8_t* out, size_t n);
    // Output: the server has played this many bytes of the buffers queued since the last reset;
    // every buffer that ends there or before, and starts at `startedBytes` or before, is posted.
    void CompleteOutput(uint64_t playedBytes, uint64_t startedBytes = UINT64_MAX);
    bool HasQueued() const;
    bool Running() const { return m_running.load(); }
    // The device went away: every queued buffer is given back.
    void MarkFailed();
    // Sound the server dropped before it reached us, found out afterwards.
    void CountLost(uint64_t bytes) { m_lost += bytes; }
    void CountUnderflow() { ++m_underflows; }
    void CountOverflow() { ++m_overflows; }
    uint8_t SilenceByte() const { return m_format.wBitsPerSample == 8 ? 0x80 : 0x00; }

private:
    void ReturnAllLocked();
    void PostLocked(WaveHeader* header);
    // Input: moves held sound into the queued buffers.
    void EmptyHoldLocked();
    size_t FillFrontLocked(const uint8_t* bytes, size_t n);
    // Into the queued buffers, then the hold; returns the bytes taken (null bytes: silence).
    size_t StoreInputLocked(const uint8_t* bytes, size_t n);
    WaveResult CheckOpen() const;

    const uint64_t m_id;
    const Direction m_direction;
    const WAVEFORMATEX m_format;
    wxEvtHandler* const m_target;

    mutable std::mutex m_mutex;
    std::deque<WaveHeader*> m_queue;
    size_t m_headOffset = 0;      // output: bytes of the first buffer already taken
    uint64_t m_completedEnd = 0;  // output: where the buffers posted since the last reset end
    // Input: sound captured while no buffer was queued, a ring of m_holdCapacity bytes.
    std::unique_ptr<uint8_t[]> m_hold;
    size_t m_holdCapacity = 0, m_holdStart = 0, m_holdLength = 0;
    std::atomic<bool> m_running;
    std::atomic<bool> m_hadBuffers{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_closed{false};
    std::atomic<uint64_t> m_lost{0};
    std::atomic<uint64_t> m_underflows{0};
    std::atomic<uint64_t> m_overflows{0};
};

} // namespace platform
