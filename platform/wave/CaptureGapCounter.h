#pragma once
// Sound a server dropped from a capture stream without telling the client. A server drops what
// its queue for the stream cannot hold while our process does not read (stopped, swapped out):
// pulseaudio's count of what it captured stands still meanwhile, PipeWire's read position leaps
// over what it dropped; either way less sound reaches us than the time that passed holds.
//
// Each of the server's answers (sound captured for the stream, and when on our clock) is
// compared with the one before. A shortfall beyond the server's unevenness was dropped. Comparing
// neighbours only keeps a sound card's clock, a little slower than ours, from adding up to a loss.
#include <cstdint>

namespace platform {

class CaptureGapCounter {
public:
    // `gapUsec`: how far what the server captured may fall behind the time that passed before
    // the difference counts as dropped.
    CaptureGapCounter(uint32_t framesPerSecond, uint32_t bytesPerFrame, uint64_t gapUsec);

    // One answer: `captured` bytes up to `atUsec`. Returns the bytes it shows lost, in whole frames.
    uint64_t Answer(uint64_t atUsec, int64_t captured);

    // Starts afresh (the stream stood still, corked).
    void Forget();

private:
    struct Anchor {
        bool valid = false;
        uint64_t at = 0;
        int64_t captured = 0;
    };

    // Bytes of sound the server owes between two answers.
    int64_t Shortfall(const Anchor& from, uint64_t atUsec, int64_t captured) const;
    int64_t BytesFor(uint64_t usec) const;

    uint32_t m_rate;
    uint32_t m_frameBytes;
    uint64_t m_gapUsec;
    Anchor m_last;
    Anchor m_beforeLast;
    bool m_lastCounted = false;
};

} // namespace platform
