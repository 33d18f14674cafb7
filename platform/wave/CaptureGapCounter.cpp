#include "platform/wave/CaptureGapCounter.h"

#include <algorithm>

namespace platform {

CaptureGapCounter::CaptureGapCounter(uint32_t framesPerSecond, uint32_t bytesPerFrame, uint64_t gapUsec)
    : m_rate(framesPerSecond), m_frameBytes(std::max<uint32_t>(bytesPerFrame, 1)), m_gapUsec(gapUsec)
{
}

int64_t CaptureGapCounter::BytesFor(uint64_t usec) const
{
    return static_cast<int64_t>(usec * m_rate / 1000000) * m_frameBytes;
}

int64_t CaptureGapCounter::Shortfall(const Anchor& from, uint64_t atUsec, int64_t captured) const
{
    return BytesFor(atUsec - from.at) - (captured - from.captured);
}

uint64_t CaptureGapCounter::Answer(uint64_t atUsec, int64_t captured)
{
    uint64_t lost = 0;
    bool counted = false;
    if (m_last.valid && atUsec > m_last.at && Shortfall(m_last, atUsec, captured) > BytesFor(m_gapUsec)) {
        // Measured over the interval before as well, unless that one counted a loss of its own:
        // a gap may begin just after an answer (the process stopped right after asking), and an
        // answer that ran ahead of the sound (a latency the server told wrong once) is no loss
        // when the next is back in step.
        const Anchor& from = m_beforeLast.valid && !m_lastCounted ? m_beforeLast : m_last;
        const int64_t shortfall = Shortfall(from, atUsec, captured);
        if (shortfall > BytesFor(m_gapUsec)) {
            lost = static_cast<uint64_t>(shortfall / m_frameBytes * m_frameBytes);
            counted = true;
        }
    }
    m_beforeLast = m_last;
    m_last = Anchor{true, atUsec, captured};
    m_lastCounted = counted;
    return lost;
}

void CaptureGapCounter::Forget()
{
    m_last = Anchor{};
    m_beforeLast = Anchor{};
    m_lastCounted = false;
}

} // namespace platform
