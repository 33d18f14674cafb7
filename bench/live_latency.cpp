// From a tone's first sample heard in the sink to the first painted block of the monitoring view
// that shows it, at the stored defaults. A private sound server gives a null sink "live"; the
// program monitors its monitor source with the view in the spectrum display (headless: the view's
// window picture), while another process plays silence and then a tone into the sink. A second
// record stream of our own on the same monitor, with small fragments, dates the tone's first sample
// as the sink gave it. The delay is printed per run, then its median and spread, and its ratio to
// two device buffers plus one refresh tick of the engine as the defaults size it.
//
// Then two waits a user meets when starting: Monitor pressed while the tone already sounds, to the
// first painted block that shows it (against the same two buffers and a tick), and Play pressed on
// a file that sounds from its first sample, to that sample at the sink (against a bare client of
// the server that opens a playback stream and writes the same sound, timed the same way).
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
constexpr int kTickMs = 10;   // the refresh thread's sleep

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

// The moment the sink gave the tone's first sample, as a record stream of small fragments on its
// monitor sees it: the fragment's arrival less what came after the sample and less the stream's
// own latency.
class OnsetWatch {
public:
    explicit OnsetWatch(const std::string& server)
    {
        pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = kFrames * 4;
        int error = 0;
        m_stream = pa_simple_new(server.c_str(), "onset", PA_STREAM_RECORD, "live.monitor", "onset", &spec, nullptr,
                                 &attr, &error);
        if (!m_stream) {
            std::fprintf(stderr, "onset stream: %s\n", pa_strerror(error));
            std::exit(1);
        }
        m_thread = std::thread([this] { Run(); });
    }
    ~OnsetWatch()
    {
        m_stop = true;
        m_thread.join();
        pa_simple_free(m_stream);
    }
    bool Seen() const { return m_seen; }
    Clock::time_point Onset() const { return m_onset; }

private:
    static constexpr int kFrames = 64;
    void Run()
    {
        int16_t chunk[kFrames * 2];
        while (!m_stop && !m_seen) {
            int error = 0;
            if (pa_simple_read(m_stream, chunk, sizeof chunk, &error) < 0)
                return;
            const Clock::time_point now = Clock::now();
            const pa_usec_t latency = pa_simple_get_latency(m_stream, &error);
            for (int i = 0; i < kFrames; ++i)
                if (std::abs(int(chunk[2 * i])) > 1000) {
                    const double after = double(kFrames - i) / kRate;
                    m_onset = now - std::chrono::microseconds(int64_t(after * 1e6) + int64_t(latency));
                    m_seen = true;
                    break;
                }
        }
    }
    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_seen{false};
    Clock::time_point m_onset;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A bare client of the server: opens a playback stream on the sink and writes the file's samples.
// The time from the open to the first sample at the sink is the reference of Play.
double BarePlayMs(const std::string& server, const std::vector<uint8_t>& pcm)
{
    OnsetWatch onset(server);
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
    while (!onset.Seen())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pa_simple_flush(s, &error);
    pa_simple_free(s);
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
// stands at the tone, well above the silence.
bool ShowsTone(const CDraw3DWave& g, int& blocks)
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    if (g.BlockCount == blocks || !g.ChannelBuf1)
        return false;
    blocks = g.BlockCount;
    int best = g.IndexStart[0];
    for (int i = g.IndexStart[0]; i <= g.IndexEnd[0]; ++i)
        if (g.ChannelBuf1[i] > g.ChannelBuf1[best])
            best = i;
    return std::abs(g.BinToHz(best) - kToneHz) < 3 * g.BinToHz(1) && g.ChannelBuf1[best] > -60;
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
        OnsetWatch onset(server.ServerAddress());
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

    // Monitor pressed while the tone sounds: to the first painted block that shows it.
    std::vector<double> monitorStarts;
    {
        const pid_t player = Spawn({"paplay", "--device=live", ToneFile(dir, "steady.wav", 0)});
        testsupport::PumpFor(500);
        for (int run = 0; run < runs; ++run) {
            int blocks = view->m_graph.BlockCount;
            const Clock::time_point t0 = Clock::now();
            wxCommandEvent start(wxEVT_MENU);
            doc->OnMonitor(start);
            Clock::time_point painted;
            const bool shown = testsupport::PumpUntil(
                [&] {
                    if (!ShowsTone(view->m_graph, blocks))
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
            testsupport::PumpFor(200);
        }
        kill(player, SIGTERM);
        waitpid(player, nullptr, 0);
    }

    // Play pressed on a file that sounds from its first sample: to that sample at the sink.
    std::vector<double> playStarts, bareStarts;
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
            {
                OnsetWatch onset(server.ServerAddress());
                const Clock::time_point t0 = Clock::now();
                wxCommandEvent play(wxEVT_MENU);
                doc->OnPlay(play);
                testsupport::PumpUntil([&] { return onset.Seen(); }, 5000);
                doc->StopAll();
                if (!onset.Seen()) {
                    std::fprintf(stderr, "play %d: the sound did not reach the sink\n", run + 1);
                    return 1;
                }
                playStarts.push_back(Ms(onset.Onset() - t0));
            }
            testsupport::PumpFor(300);
            bareStarts.push_back(BarePlayMs(server.ServerAddress(), pcm));
        }
    }
    doc->Modify(false);
    delete view;

    std::sort(delays.begin(), delays.end());
    const double median = delays.size() % 2 ? delays[delays.size() / 2]
                                            : (delays[delays.size() / 2 - 1] + delays[delays.size() / 2]) / 2;
    std::printf("latency over %zu runs: median %.1f ms, min %.1f, max %.1f (spread %.1f ms)\n", delays.size(), median,
                delays.front(), delays.back(), delays.back() - delays.front());
    std::printf("median / (2 device buffers + 1 tick) = %.2f (goal <= 1)\n", median / goal);
    const double monitorStart = Median(monitorStarts), play = Median(playStarts), bare = Median(bareStarts);
    std::printf("Monitor to the first block of a sounding tone: median %.1f ms of %zu, min %.1f, max %.1f; "
                "%.2f of 2 device buffers + 1 tick (goal <= 1)\n",
                monitorStart, monitorStarts.size(), *std::min_element(monitorStarts.begin(), monitorStarts.end()),
                *std::max_element(monitorStarts.begin(), monitorStarts.end()), monitorStart / goal);
    std::printf("Play to the file's first sample at the sink: median %.1f ms of %zu, min %.1f, max %.1f; "
                "a bare client %.1f ms: ratio %.2f (goal: at most 100 ms)\n",
                play, playStarts.size(), *std::min_element(playStarts.begin(), playStarts.end()),
                *std::max_element(playStarts.begin(), playStarts.end()), bare, play / bare);
    return 0;
}
