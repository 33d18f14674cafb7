// Long runs against a private sound server, outside the default suite:
//   stress_sound record [seconds] [busy processes] [stall ms]
//     records 192 kHz 24-bit stereo with the engine from a null sink's monitor while pacat plays
//     a frame counter into the sink and busy processes load the CPU (and, when asked, the UI
//     thread stops handling events for a while every five seconds, as a long job would); then
//     checks that every frame of the counter arrived, in order, and counts what was lost.
//   stress_sound latency
//     plays clicks through a wave-out device into a null sink and records its monitor: how long
//     after a buffer's "heard" notification its sound reaches the monitor, and how long after
//     that the input notification comes.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/event.h>

#include "platform/profile/Profile.h"
#include "platform/wave/WaveBackend.h"
#include "platform/wave/WaveEvent.h"
#include "sound/CWaveWnd.h"
#include "support/EventPump.h"
#include "support/MessageCapture.h"
#include "support/PrivateSoundServer.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Dir = platform::WaveDevice::Direction;

int Number(Dir dir, const std::string& name)
{
    auto names = platform::WaveBackend::Current().DeviceNames(dir);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -2;
}

std::vector<pid_t> StartBusyProcesses(int n)
{
    std::vector<pid_t> pids;
    for (int i = 0; i < n; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long x = 0;
            for (;;)
                x = x * 6364136223846793005ul + 1442695040888963407ul;
        }
        pids.push_back(pid);
    }
    return pids;
}

void StopProcesses(const std::vector<pid_t>& pids)
{
    for (pid_t p : pids)
        kill(p, SIGKILL);
    for (pid_t p : pids)
        waitpid(p, nullptr, 0);
}

int32_t Sample24(const uint8_t* p)
{
    int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v & 0x800000) ? v - 0x1000000 : v;
}

int Record(int seconds, int busy, int stallMs)
{
    const int rate = 192000;
    testsupport::TempDir dir;
    testsupport::PrivateSoundServer server(
        {"module-null-sink sink_name=st format=s24le rate=192000 channels=2 sink_properties=device.description=Stress"});
    if (!server.Ready()) {
        std::fprintf(stderr, "no sound server\n");
        return 2;
    }
    platform::Profile::Instance().SetFile(dir.File("profile.ini"));
    platform::Profile::Instance().WriteInt("SoundCard", "DevIdNo2", Number(Dir::Input, "Monitor of Stress"));
    testsupport::MessageCapture messages;
    testsupport::EnsureWxApp();

    // The player: a frame counter, left = n mod 2^23, right = its negation, for the run and a
    // few seconds more, played by another process.
    const int64_t frames = static_cast<int64_t>(rate) * (seconds + 4);
    std::string cmd = "PULSE_SERVER='" + server.ServerAddress() +
                      "' pacat --playback --device=st --format=s24le --rate=192000 --channels=2 --latency-msec=200";
    FILE* player = popen(cmd.c_str(), "w");
    if (!player) {
        std::fprintf(stderr, "pacat did not start\n");
        return 2;
    }
    std::thread feeder([&] {
        std::vector<uint8_t> block(6 * 4096);
        for (int64_t n = 0; n < frames;) {
            for (int i = 0; i < 4096; ++i, ++n) {
                int32_t l = static_cast<int32_t>(n % 8388608), r = -l;
                uint8_t* p = block.data() + 6 * i;
                p[0] = l & 0xFF; p[1] = (l >> 8) & 0xFF; p[2] = (l >> 16) & 0xFF;
                p[3] = r & 0xFF; p[4] = (r >> 8) & 0xFF; p[5] = (r >> 16) & 0xFF;
            }
            if (fwrite(block.data(), 1, block.size(), player) != block.size())
                break;
        }
    });

    CWaveWnd engine;
    WAVEFORMATEX out;
    const auto recordStart = Clock::now();
    if (!engine.OpenInput(dir.File("stress.wav"), rate, 24, 2, CWaveWnd::PresetUser, out) || !engine.StartRecord()) {
        std::fprintf(stderr, "recording did not start\n");
        return 2;
    }
    std::vector<pid_t> load = StartBusyProcesses(busy);
    const auto t0 = Clock::now();
    for (int done = 0; done < seconds * 1000;) {
        const int slice = std::min(5000, seconds * 1000 - done);
        testsupport::PumpFor(slice);
        done += slice;
        if (stallMs > 0 && done < seconds * 1000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
            done += stallMs;
        }
    }
    const double took = std::chrono::duration<double>(Clock::now() - t0).count();
    const uint64_t holes = engine.m_WaveIn ? engine.m_WaveIn->LostBytes() : 0;
    const uint64_t underflows = engine.m_WaveIn ? engine.m_WaveIn->Underflows() : 0;
    const uint64_t overflows = engine.m_WaveIn ? engine.m_WaveIn->Overflows() : 0;
    const int state = engine.m_WaveRunState;
    const int bufferBytes = engine.m_BufferBytes, bufferCount = engine.m_BufferCount;
    engine.StopRecord();
    const double recordWall = std::chrono::duration<double>(Clock::now() - recordStart).count();
    StopProcesses(load);
    feeder.join();
    pclose(player);

    // Every recorded frame is silence (before the player started, or while it starved) or the
    // next counter value. A jump forward right after silence as long as the jump is sound of the
    // player that the sink played as silence: the server dropped it on the player's side (a graph
    // server whose player's stream missed its period); the recording holds every frame the sink
    // played. A jump longer than the silence before it is frames the recording lost.
    std::ifstream in(dir.File("stress.wav"), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    const size_t total = data.size() > 82 ? (data.size() - 82) / 6 : 0;
    const uint8_t* p = data.data() + 82;
    int64_t first = -1;
    int64_t expect = -1, lostFrames = 0, jumps = 0, silentRuns = 0, silentFrames = 0, mismatched = 0, counted = 0;
    int64_t silenceRun = 0, droppedFrames = 0, drops = 0;
    bool inSilence = false;
    for (size_t i = 0; i < total; ++i) {
        int32_t l = Sample24(p + 6 * i), r = Sample24(p + 6 * i + 3);
        if (l == 0 && r == 0 && expect != 0) {
            if (expect >= 0 && !inSilence) {
                ++silentRuns;
                inSilence = true;
            }
            if (expect >= 0) {
                ++silentFrames;
                ++silenceRun;
            }
            continue;
        }
        inSilence = false;
        if (r != -l) {
            ++mismatched;
            continue;
        }
        if (expect >= 0 && l != expect) {
            const int64_t jump = (l - expect + 8388608) % 8388608;
            const int64_t dropped = std::min(jump, silenceRun);
            if (dropped > 0) {
                ++drops;
                droppedFrames += dropped;
            }
            if (jump > dropped) {
                ++jumps;
                lostFrames += jump - dropped;
            }
        }
        silenceRun = 0;
        if (first < 0)
            first = l;
        expect = (l + 1) % 8388608;
        ++counted;
    }
    std::printf("recorded %.1f s at 192000 Hz 24-bit stereo with %d busy processes, UI stalls of %d ms every 5 s: "
                "%zu frames, %lld of them the counter\n",
                took, busy, stallMs, total, static_cast<long long>(counted));
    std::printf("the counter began at frame %lld of the player's stream; the file holds %.3f s of sound, the "
                "recording ran %.3f s from its opening to its stop\n",
                static_cast<long long>(first), static_cast<double>(total) / rate, recordWall);
    std::printf("device buffers: %d of %d bytes; engine state %d; messages %zu; stream underflows %llu, overflows %llu\n",
                bufferCount, bufferBytes, state, messages.messages.size(), static_cast<unsigned long long>(underflows),
                static_cast<unsigned long long>(overflows));
    std::printf("frames the recording lost %lld in %lld jumps = %.1f lost buffers; gaps the device filled %llu bytes; "
                "frames not of the counter %lld\n",
                static_cast<long long>(lostFrames), static_cast<long long>(jumps),
                static_cast<double>(lostFrames) * 6 / bufferBytes, static_cast<unsigned long long>(holes),
                static_cast<long long>(mismatched));
    std::printf("the sink's silences inside the run %lld (%lld frames), of them the player's sound dropped by the "
                "server %lld times (%lld frames)\n",
                static_cast<long long>(silentRuns), static_cast<long long>(silentFrames), static_cast<long long>(drops),
                static_cast<long long>(droppedFrames));
    return lostFrames == 0 && mismatched == 0 && counted > 0 ? 0 : 1;
}

// Latency: clicks through the wave layer, timed at the UI thread as the engine would see them.
class Timed : public wxEvtHandler {
public:
    explicit Timed(std::function<void(platform::WaveEvent&)> f) : m_f(std::move(f))
    {
        Bind(EVT_WAVE_NOTIFY, [this](platform::WaveEvent& e) { m_f(e); });
    }

private:
    std::function<void(platform::WaveEvent&)> m_f;
};

int Latency()
{
    testsupport::PrivateSoundServer server(
        {"module-null-sink sink_name=lat format=s16le rate=48000 channels=2 sink_properties=device.description=Lat"});
    if (!server.Ready())
        return 2;
    testsupport::EnsureWxApp();
    const WAVEFORMATEX f = platform::MakePcmFormat(48000, 16, 2);
    const int frames = 512, bytes = frames * 4, outCount = 8, inCount = 64;
    const int clicks = 20, every = 50, startAt = 200;

    std::vector<std::vector<uint8_t>> outMem(outCount, std::vector<uint8_t>(bytes)), inMem(inCount, std::vector<uint8_t>(bytes));
    std::vector<platform::WaveHeader> outH(outCount), inH(inCount);
    std::unique_ptr<platform::WaveDevice> in, out;
    int64_t filled = 0, outIndex = 0, inFrames = 0;
    std::vector<Clock::time_point> heardAt(clicks), capturedAt(clicks), notifiedAt(clicks);
    std::vector<bool> seen(clicks, false);
    int found = 0, heard = 0;
    std::vector<int64_t> clickHeader;   // per output buffer number: the click it holds, or -1
    auto fill = [&](platform::WaveHeader* h) {
        std::memset(h->data, 0, bytes);
        int64_t n = filled++;
        int click = -1;
        if (n >= startAt && (n - startAt) % every == 0 && (n - startAt) / every < clicks) {
            click = static_cast<int>((n - startAt) / every);
            int16_t v = static_cast<int16_t>(1000 + click);
            std::memcpy(h->data, &v, 2);
            std::memcpy(h->data + 2, &v, 2);
        }
        clickHeader.push_back(click);
    };
    Timed outT([&](platform::WaveEvent& e) {
        int click = clickHeader[outIndex++];
        if (click >= 0) {
            heardAt[click] = Clock::now();
            ++heard;
        }
        fill(e.GetHeader());
        out->Queue(e.GetHeader());
    });
    Timed inT([&](platform::WaveEvent& e) {
        auto now = Clock::now();
        platform::WaveHeader* h = e.GetHeader();
        int n = static_cast<int>(h->bytesRecorded / 4);
        for (int i = 0; i < n; ++i) {
            int16_t v;
            std::memcpy(&v, h->data + 4 * i, 2);
            int click = v - 1000;
            if (click >= 0 && click < clicks && !seen[click]) {
                seen[click] = true;
                ++found;
                notifiedAt[click] = now;
                // The click entered the monitor this long before the buffer filled up.
                capturedAt[click] = now - std::chrono::microseconds(static_cast<int64_t>(n - i) * 1000000 / 48000);
            }
        }
        inFrames += n;
        in->Queue(h);
    });
    auto& backend = platform::WaveBackend::Current();
    if (backend.Open(Dir::Input, Number(Dir::Input, "Monitor of Lat"), f, &inT, in) ||
        backend.Open(Dir::Output, Number(Dir::Output, "Lat"), f, &outT, out))
        return 2;
    for (int i = 0; i < inCount; ++i) {
        inH[i].data = inMem[i].data();
        inH[i].bufferLength = bytes;
        in->Prepare(&inH[i]);
        in->Queue(&inH[i]);
    }
    in->Start();
    out->Pause();
    for (int i = 0; i < outCount; ++i) {
        outH[i].data = outMem[i].data();
        outH[i].bufferLength = bytes;
        fill(&outH[i]);
        out->Prepare(&outH[i]);
        out->Queue(&outH[i]);
    }
    out->Restart();
    // The monitor may give a click back before the device reports its buffer played.
    testsupport::PumpUntil([&] { return found == clicks && heard == clicks; }, 60000);
    const unsigned long long underflows = out->Underflows(), overflows = in->Overflows() + out->Overflows();
    const unsigned long long lost = in->LostBytes();
    out->Close();
    in->Close();
    std::printf("output underflows %llu, overflows %llu, input bytes lost %llu\n", underflows, overflows, lost);

    std::vector<double> early, endToEnd;
    for (int c = 0; c < clicks; ++c) {
        if (!seen[c] || c >= heard)
            continue;
        early.push_back(std::chrono::duration<double, std::milli>(capturedAt[c] - heardAt[c]).count());
        endToEnd.push_back(std::chrono::duration<double, std::milli>(notifiedAt[c] - heardAt[c]).count());
    }
    auto stats = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        double sum = 0;
        for (double x : v)
            sum += x;
        return std::vector<double>{v.front(), sum / v.size(), v[v.size() / 2], v.back()};
    };
    if (early.empty()) {
        std::printf("no click came back\n");
        return 1;
    }
    auto a = stats(early), b = stats(endToEnd);
    std::printf("48000 Hz 16-bit stereo, %d output buffers of %d frames (%.1f ms), %zu of %d clicks back\n", outCount,
                frames, frames * 1000.0 / 48000, early.size(), clicks);
    std::printf("output notification -> sound at the monitor: min %.1f mean %.1f median %.1f max %.1f ms\n", a[0], a[1],
                a[2], a[3]);
    std::printf("output notification -> input notification of that sound: min %.1f mean %.1f median %.1f max %.1f ms\n",
                b[0], b[1], b[2], b[3]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string what = argc > 1 ? argv[1] : "record";
    if (what == "latency")
        return Latency();
    int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    int busy = argc > 3 ? std::atoi(argv[3]) : 4;
    int stall = argc > 4 ? std::atoi(argv[4]) : 0;
    return Record(seconds, busy, stall);
}
