#pragma once
// A signal played into a sink, as its monitor recorded it: compared byte for byte from where the
// signal begins in the recording.
//
// A graph server (PipeWire) runs the sink and its monitor in periods of its graph; on a busy
// machine the graph now and then misses a period, renders it as silence and tells no client (our
// playback stream did not run dry, our capture stream lost nothing). Where `periodBytes` is given,
// such a run of silence, a whole number of periods long, is stepped over when the signal goes on
// after it (delayed by it, or with that much of it left out), and counted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// The period the tests' streams ask for, and the period of their graph: the power of two of
// frames below it at 48 kHz.
constexpr double kServerPeriodMs = 25;
constexpr size_t kGraphPeriodFrames = 1024;

// The length of the silent periods the graph of a server of this kind may miss (0: it has none).
inline size_t GraphPeriodFrames(const std::string& serverKind)
{
    return serverKind == "pipewire" ? kGraphPeriodFrames : 0;
}
inline size_t GraphPeriodBytes(const std::string& serverKind, size_t blockAlign)
{
    return GraphPeriodFrames(serverKind) * blockAlign;
}

// How often a playback stream that ends runs dry there. A graph server plays whole periods only:
// what is left after the last whole period waits while the stream counts as run dry, and once
// the silence the device puts behind it has played, the stream runs dry again.
inline uint64_t DryAtEnd(const std::string& serverKind, size_t bytesPlayed, size_t blockAlign)
{
    const size_t period = GraphPeriodBytes(serverKind, blockAlign);
    return period != 0 && bytesPlayed % period != 0 ? 2 : 1;
}

struct RoundTrip {
    size_t same = 0;     // bytes of the signal found in step before the first departure left
    size_t zeros = 0;    // zero bytes in the recording at that departure
    int graphGaps = 0;   // silent graph periods stepped over
};

inline RoundTrip CompareRoundTrip(const uint8_t* rec, size_t recSize, size_t at, const uint8_t* signal, size_t size,
                                  size_t periodBytes = 0, int mostGaps = 4)
{
    RoundTrip out;
    size_t r = at, s = 0;
    auto follows = [&](size_t recAt, size_t sigAt) {
        if (recAt >= recSize || sigAt >= size)
            return false;
        const size_t n = std::min<size_t>({256, size - sigAt, recSize - recAt});
        return std::memcmp(rec + recAt, signal + sigAt, n) == 0;
    };
    while (s < size) {
        while (s < size && r < recSize && rec[r] == signal[s]) {
            ++r;
            ++s;
        }
        if (s == size)
            break;
        bool stepped = false;
        if (periodBytes > 0 && out.graphGaps < mostGaps) {
            // The silence may begin a few bytes before the departure where the signal held zeros.
            size_t back = 0;
            while (back < 16 && back < s && rec[r - back - 1] == 0 && signal[s - back - 1] == 0)
                ++back;
            for (size_t b = 0; b <= back && !stepped; ++b) {
                const size_t from = r - b, sigFrom = s - b;
                size_t zeros = 0;
                while (from + zeros < recSize && rec[from + zeros] == 0)
                    ++zeros;
                for (size_t g = periodBytes; g <= zeros && g <= 4 * periodBytes && !stepped; g += periodBytes) {
                    if (follows(from + g, sigFrom)) {   // the signal delayed by the silence
                        r = from + g;
                        s = sigFrom;
                        stepped = true;
                    } else if (sigFrom + g < size && follows(from + g, sigFrom + g)) {   // left out for it
                        r = from + g;
                        s = sigFrom + g;
                        stepped = true;
                    }
                }
            }
        }
        if (!stepped) {
            out.same = s;
            while (r + out.zeros < recSize && rec[r + out.zeros] == 0)
                ++out.zeros;
            return out;
        }
        ++out.graphGaps;
    }
    out.same = size;
    return out;
}

// The signal came back whole, but for what ExpectOnlyGraphGaps lets pass.
inline bool OnlyGraphGaps(const RoundTrip& trip, size_t size, uint64_t underflows, uint64_t dryAtEnd, uint64_t lost)
{
    return trip.same == size && (trip.graphGaps == 0 || (underflows <= dryAtEnd && lost == 0 && trip.graphGaps <= 2));
}

// A silent period stepped over is the graph's, not ours, only where our streams say so: the
// playback ran dry no more often than `dryAtEnd` (after its last buffer) and the capture lost
// nothing. And it stays rare.
inline void ExpectOnlyGraphGaps(const RoundTrip& trip, uint64_t underflows, uint64_t dryAtEnd, uint64_t lost)
{
    if (trip.graphGaps == 0)
        return;
    EXPECT_LE(underflows, dryAtEnd) << trip.graphGaps << " silent periods, and the playback ran dry";
    EXPECT_EQ(lost, 0u) << trip.graphGaps << " silent periods, and the capture lost sound";
    EXPECT_LE(trip.graphGaps, 2) << "silent periods of the graph";
}

} // namespace testsupport
