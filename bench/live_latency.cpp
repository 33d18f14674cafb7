// From a tone's first sample heard in the sink to the first painted block of the monitoring view
// that shows it, at the stored defaults. A private sound server gives a null sink "live"; the
// program monitors its monitor source with the view in the spectrum display (headless: the view's
// window picture), while another process plays silence and then a tone into the sink. A record
// stream of our own on the same monitor, with short fragments, made before anything is timed and
// kept for the whole run, dates the tone's first sample as the sink played it (SinkWatch). The
// delay is printed per run, then its median and spread, and its ratio to two device buffers plus
// one refresh tick of the engine as the defaults size it.
//
// Then two waits a user meets when starting: Monitor pressed while the tone already sounds, to the
// first painted block that shows it (against the same two buffers and a tick), and Play pressed on
// a file that sounds from its first sample, to that sample at the sink (against a bare client of
// the server that opens a playback stream and writes the same sound, dated the same way). Both
// also tell how much of the wait the command itself took.
//
// bench_live_latency [runs]   (default 9)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pulse/error.h>
#include <pulse/simple.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <wx/event.h>

#include "app/view/CPexamonView.h"
#include "platform/files/File.h"
#include "platform/profile/Profile.h"
#include "platform/wave/WaveBackend.h"
#include "app/CPexamonApp.h"
#include "app/document/CPexamonDoc.h"
#include "sound/Levels.h"
#include "sound/WaveHeaders.h"
#include "support/EventPump.h"
#include "support/Pcm16.h"
#include "support/PrivateSoundServer.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr double kToneHz = 3000;
constexpr int kTickMs = CDraw3DWave::kDrawTickMs;   // the refresh thread's sleep

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

int DeviceNumber(platform::WaveDevice::Direction dir, const std::string& name)
{
    auto names = platform::WaveBackend::Current().DeviceNames(dir);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -2;
}

// Silence, then the tone until the end.
std::string ToneFile(const testsupport::TempDir& dir, const char* name = "tone.wav", int silence = kRate / 2)
{
    const int frames = kRate * 4;
    auto v = [=](int i) { return i < silence ? 0.0 : 50 * std::sin(2 * M_PI * kToneHz * (i - silence) / kRate); };
    const auto pcm = testsupport::Pcm16(frames, v, v);
    const std::string path = dir.File(name);
    platform::File file;
    if (!file.Open(path, platform::File::ModeWrite | platform::File::ModeCreate | platform::File::ModeTruncate) ||
        !WriteRiffHeader(file, platform::MakePcmFormat(kRate, 16, 2), static_cast<uint32_t>(pcm.size())) ||
        file.Write(pcm.data(), pcm.size()) != platform::WriteStatus::Ok) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

// The sink's own timeline, as its monitor shows it. One record stream for the whole run, made
// before anything is timed, with fragments of 64 frames and its latency adjusted to them: the
// null sink then renders in blocks of that size, as a sound card plays in periods, and what a
// stream hands the sink shows at the monitor within about a block of being played. A sample is
// dated by the arrival of its fragment, less the frames after it; the stream's own latency figure
// is no help (on a monitor it answers hundreds of milliseconds for a sink that renders 1.5 ms
// ahead). A null sink nobody asks for a short latency renders 2 s at once and takes a shorter one
// only after that block: a watch stream made just before the sound would date it up to 2 s late,
// and a capture stream started then (Monitor) would wait as long for its first sound.
class SinkWatch {
public:
    explicit SinkWatch(const std::string& server)
    {
        pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = kFrames * 4;
        int error = 0;
        // The simple API asks the server to adjust the latency to the fragments.
        m_stream = pa_simple_new(server.c_str(), "onset", PA_STREAM_RECORD, "live.monitor", "onset", &spec, nullptr,
                                 &attr, &error);
        if (!m_stream) {
            std::fprintf(stderr, "onset stream: %s\n", pa_strerror(error));
            std::exit(1);
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~SinkWatch()
    {
        m_stop = true;
        m_thread.join();
        pa_simple_free(m_stream);
    }
    // Until the sink renders in short blocks: fragments for a while with no long gap between them.
    bool WaitSteady(int timeoutMs)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> hold(m_mutex);
                if (m_steadySince != Clock::time_point() && Clock::now() - m_steadySince > std::chrono::milliseconds(300))
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The next sample above silence that reaches the sink from now on is the onset.
    void Arm()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_seen = false;
        m_armed = true;
    }
    bool Seen() const { return m_seen; }
    Clock::time_point Onset() const
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_onset;
    }
    // The longest wait between two fragments since the sink became steady.
    double LongestGapMs() const
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return Ms(m_longestGap);
    }

private:
    static constexpr int kFrames = 64;
    void Run()
    {
        // Above the program's threads, as a sound card's interrupt would be: the arrival is the date.
        sched_param param{};
        param.sched_priority = 2;
        pthread_setschedparam(pthread_self(), SCHED_RR, &param);
        int16_t chunk[kFrames * 2];
        Clock::time_point last;
        while (!m_stop) {
            int error = 0;
            if (pa_simple_read(m_stream, chunk, sizeof chunk, &error) < 0)
                return;
            const Clock::time_point now = Clock::now();
            std::lock_guard<std::mutex> hold(m_mutex);
            if (last != Clock::time_point()) {
                const Clock::duration gap = now - last;
                if (gap > std::chrono::milliseconds(20))
                    m_steadySince = now;
                else if (m_steadySince == Clock::time_point())
                    m_steadySince = last;
                else if (now - m_steadySince > std::chrono::milliseconds(300))
                    m_longestGap = std::max(m_longestGap, gap);
            }
            last = now;
            if (!m_armed)
                continue;
            for (int i = 0; i < kFrames; ++i)
                if (std::abs(int(chunk[2 * i])) > 1000) {
                    const double after = double(kFrames - i) / kRate;
                    m_onset = now - std::chrono::microseconds(int64_t(after * 1e6));
                    m_armed = false;
                    m_seen = true;
                    break;
                }
        }
    }
    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_seen{false};
    mutable std::mutex m_mutex;
    bool m_armed = false;
    Clock::time_point m_onset;
    Clock::time_point m_steadySince;
    Clock::duration m_longestGap{};
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A bare client of the server: opens a playback stream on the sink and writes the file's samples.
// The time from the open to the first sample at the sink is the reference of Play.
double BarePlayMs(const std::string& server, SinkWatch& onset, const std::vector<uint8_t>& pcm)
{
    onset.Arm();
    const Clock::time_point t0 = Clock::now();
    pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
    int error = 0;
    pa_simple* s = pa_simple_new(server.c_str(), "bare", PA_STREAM_PLAYBACK, "live", "bare", &spec, nullptr, nullptr,
                                 &error);
    if (!s) {
        std::fprintf(stderr, "bare playback: %s\n", pa_strerror(error));
        std::exit(1);
    }
    // Written in the pieces a player writes, for as long as the onset takes to come.
    const size_t piece = 4096;
    for (size_t at = 0; at < pcm.size() && !onset.Seen(); at += piece)
        pa_simple_write(s, pcm.data() + at, std::min(piece, pcm.size() - at), &error);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (!onset.Seen() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pa_simple_flush(s, &error);
    pa_simple_free(s);
    if (!onset.Seen()) {
        std::fprintf(stderr, "bare playback: the sound did not reach the sink\n");
        std::exit(1);
    }
    return Ms(onset.Onset() - t0);
}

pid_t Spawn(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0].c_str());
        std::exit(1);
    }
    return pid;
}

// The newest analysed block (the one painted last) shows the tone: its spectrum's highest bin
// stands at the tone, well above the silence. Only a block of sound captured after `after`
// bytes counts: the spectrum of a block analysed before stays in the graph until the next.
bool ShowsTone(const CDraw3DWave& g, int& blocks, int64_t after = -1)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    if (g.BlockCount == blocks || !g.ChannelBuf1)
        return false;
    blocks = g.BlockCount;
    if (g.BlockPosition <= after)
        return false;
    int best = g.IndexStart[0];
    for (int i = g.IndexStart[0]; i <= g.IndexEnd[0]; ++i)
        if (g.ChannelBuf1[i] > g.ChannelBuf1[best])
            best = i;
    return std::abs(g.BinToHz(best) - kToneHz) < 3 * g.BinToHz(1) && g.ChannelBuf1[best] > -60;
}

struct Spread {
    double median, min, max;
};

Spread Of(const std::vector<double>& v)
{
    return {Median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    testsupport::PrivateSoundServer server(
        {"module-null-sink sink_name=live format=s16le rate=44100 channels=2 sink_properties=device.description=Live"});
    if (!server.Ready()) {
        std::fprintf(stderr, "no private sound server\n");
        return 1;
    }
    SinkWatch onset(server.ServerAddress());
    if (!onset.WaitSteady(10000)) {
        std::fprintf(stderr, "the sink does not render in short blocks\n");
        return 1;
    }
    testsupport::EnsureWxApp();
    testsupport::TempDir dir;
    platform::Profile& profile = platform::Profile::Instance();
    profile.SetFile(dir.File("profile.ini"));
    profile.WriteInt("SoundCard", "DevIdNo1", DeviceNumber(platform::WaveDevice::Direction::Output, "Live"));
    profile.WriteInt("SoundCard", "DevIdNo2", DeviceNumber(platform::WaveDevice::Direction::Input, "Monitor of Live"));
    profile.WriteString("Parameter", "TempFileName", dir.File("temp.wav"));
    const std::string tone = ToneFile(dir);
    LoadDbConst();   // as the start-up does

    auto* doc = new CPexamonDoc;
    auto* view = new CPexamonView;
    view->SetDocument(doc);
    view->OnInitialUpdate();
    view->AttachSurfaces();
    view->OnSize(1600, 800);
    wxCommandEvent monitor(wxEVT_MENU);
    doc->OnMonitor(monitor);
    if (!doc->m_Wave.m_Monitoring) {
        std::fprintf(stderr, "monitoring did not start\n");
        return 1;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
        view->m_graph.HoldFlag = 0;   // the trace alone, not a hold of an earlier run
        view->m_graph.DisplayMode = view->DisplayMode;   // as the window's first paint sets it
    }
    WAVEFORMATEX format;
    doc->m_Wave.GetWaveFormat(format);
    const double bufferMs = 1000.0 * doc->m_Wave.m_BufferBytes / format.nAvgBytesPerSec;
    const double windowMs = 1000.0 * doc->m_Wave.m_WindowBytes / format.nAvgBytesPerSec;
    const double goal = 2 * bufferMs + kTickMs;
    std::printf("defaults: %u Hz, %d-bit, %d ch; device buffer %.1f ms (%d buffers), analysis window %.1f ms\n",
                format.nSamplesPerSec, format.wBitsPerSample, format.nChannels, bufferMs,
                doc->m_Wave.m_BufferCount.load(), windowMs);
    std::printf("goal: 2 device buffers + 1 refresh tick = %.1f ms\n", goal);
    testsupport::PumpFor(1000);

    std::vector<double> delays;
    for (int run = 0; run < runs; ++run) {
        int blocks = view->m_graph.BlockCount;
        // The silence first: no block may show the tone before it plays.
        if (!testsupport::PumpUntil([&] { return !ShowsTone(view->m_graph, blocks) && view->m_graph.BlockCount > blocks - 1; }, 5000)) {
            std::fprintf(stderr, "the picture does not come back to silence\n");
            return 1;
        }
        onset.Arm();
        const pid_t player = Spawn({"paplay", "--device=live", tone});
        blocks = view->m_graph.BlockCount;
        Clock::time_point painted;
        const bool shown = testsupport::PumpUntil(
            [&] {
                if (!ShowsTone(view->m_graph, blocks))
                    return false;
                painted = Clock::now();
                return true;
            },
            10000);
        testsupport::PumpUntil([&] { return onset.Seen(); }, 5000);
        kill(player, SIGTERM);
        waitpid(player, nullptr, 0);
        if (!shown || !onset.Seen()) {
            const CDraw3DWave& g = view->m_graph;
            int best = g.IndexStart[0];
            for (int i = g.IndexStart[0]; i <= g.IndexEnd[0]; ++i)
                if (g.ChannelBuf1[i] > g.ChannelBuf1[best])
                    best = i;
            std::fprintf(stderr, "run %d: %s (%d blocks, %lld bytes captured; the last peaked at %.0f Hz, %.1f dB)\n",
                         run + 1, shown ? "the onset was not seen" : "no block showed the tone", g.BlockCount,
                         static_cast<long long>(doc->m_Wave.m_CapturedBytes.load()), g.BinToHz(best),
                         g.ChannelBuf1[best]);
            return 1;
        }
        const double ms = Ms(painted - onset.Onset());
        delays.push_back(ms);
        std::printf("run %d: %.1f ms (%.2f of the goal)\n", run + 1, ms, ms / goal);
        std::fflush(stdout);
        testsupport::PumpFor(600);
    }
    wxCommandEvent stop(wxEVT_MENU);
    doc->OnMonitor(stop);
    doc->StopAll();

    // Monitor pressed while the tone sounds: to the first painted block that shows it; on the way,
    // when the command returned (the device open and started) and when the first sound came in.
    std::vector<double> monitorStarts, monitorCommands, monitorFirstSound;
    {
        const pid_t player = Spawn({"paplay", "--device=live", ToneFile(dir, "steady.wav", 0)});
        testsupport::PumpFor(500);
        for (int run = 0; run < runs; ++run) {
            const int64_t captured = doc->m_Wave.m_CapturedBytes;
            const Clock::time_point t0 = Clock::now();
            wxCommandEvent start(wxEVT_MENU);
            doc->OnMonitor(start);
            const Clock::time_point returned = Clock::now();
            int blocks = 0;   // the start counts the blocks afresh
            Clock::time_point painted, sound;
            const bool shown = testsupport::PumpUntil(
                [&] {
                    if (sound == Clock::time_point() && doc->m_Wave.m_CapturedBytes > captured)
                        sound = Clock::now();
                    if (!ShowsTone(view->m_graph, blocks, captured))
                        return false;
                    painted = Clock::now();
                    return true;
                },
                5000);
            wxCommandEvent end(wxEVT_MENU);
            doc->OnMonitor(end);
            doc->StopAll();
            if (!shown) {
                std::fprintf(stderr, "monitor start %d: no block showed the tone\n", run + 1);
                return 1;
            }
            monitorStarts.push_back(Ms(painted - t0));
            monitorCommands.push_back(Ms(returned - t0));
            monitorFirstSound.push_back(Ms(sound - t0));
            testsupport::PumpFor(200);
        }
        kill(player, SIGTERM);
        waitpid(player, nullptr, 0);
    }

    // Play pressed on a file that sounds from its first sample: to that sample at the sink, and
    // when the command returned (the device open, its buffers filled and handed over).
    std::vector<double> playStarts, playCommands, bareStarts;
    {
        const std::string sounding = ToneFile(dir, "sounding.wav", 0);
        auto v = [](int i) { return 50 * std::sin(2 * M_PI * kToneHz * i / kRate); };
        const auto pcm = testsupport::Pcm16(kRate * 4, v, v);
        if (!doc->OnOpenDocument(sounding)) {
            std::fprintf(stderr, "cannot open %s\n", sounding.c_str());
            return 1;
        }
        for (int run = 0; run < runs; ++run) {
            testsupport::PumpFor(300);
            onset.Arm();
            const Clock::time_point t0 = Clock::now();
            wxCommandEvent play(wxEVT_MENU);
            doc->OnPlay(play);
            const Clock::time_point returned = Clock::now();
            testsupport::PumpUntil([&] { return onset.Seen(); }, 5000);
            doc->StopAll();
            if (!onset.Seen()) {
                std::fprintf(stderr, "play %d: the sound did not reach the sink\n", run + 1);
                return 1;
            }
            playStarts.push_back(Ms(onset.Onset() - t0));
            playCommands.push_back(Ms(returned - t0));
            testsupport::PumpFor(300);
            bareStarts.push_back(BarePlayMs(server.ServerAddress(), onset, pcm));
        }
    }
    doc->Modify(false);
    delete view;

    const Spread live = Of(delays);
    std::printf("latency over %zu runs: median %.1f ms, min %.1f, max %.1f (spread %.1f ms)\n", delays.size(),
                live.median, live.min, live.max, live.max - live.min);
    std::printf("median / (2 device buffers + 1 tick) = %.2f (goal <= 1)\n", live.median / goal);
    const Spread m = Of(monitorStarts), p = Of(playStarts), b = Of(bareStarts);
    std::printf("Monitor to the first block of a sounding tone: median %.1f ms of %zu, min %.1f, max %.1f "
                "(the command %.1f, the first sound in %.1f); %.2f of 2 device buffers + 1 tick (goal <= 1)\n",
                m.median, monitorStarts.size(), m.min, m.max, Median(monitorCommands), Median(monitorFirstSound),
                m.median / goal);
    std::printf("Play to the file's first sample at the sink: median %.1f ms of %zu, min %.1f, max %.1f "
                "(the command %.1f); a bare client %.1f ms (min %.1f, max %.1f): ratio %.2f (goal: at most 100 ms)\n",
                p.median, playStarts.size(), p.min, p.max, Median(playCommands), b.median, b.min, b.max,
                p.median / b.median);
    std::printf("the sink's monitor: longest wait between two fragments %.1f ms (no date is later than that)\n",
                onset.LongestGapMs());
    return 0;
}
