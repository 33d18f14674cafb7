// Start-up of Pexamon to its main window shown, against a minimal wx program that shows one frame,
// both started the same way and timed turn about in the same run. Pexamon measures the machine's
// FFT speed for about a second on a thread of its own while its window comes up; that test is also
// timed here on its own, for comparison. Also the resident memory of both once their windows are
// up. Needs a display (run it under scripts/with-display.sh) and the built programs beside it.
// As on a desktop, the display has served a program before most rounds: the toolkit probes the
// GL visuals (and loads the GL driver, tens of MB) only on a display that has not kept its choice
// yet (the root window's GDK_VISUALS), so the medians leave that probe out for both programs.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "transforms/CFFTCalc.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// True once a mapped window with the title exists (asked of the X server through xdotool).
bool WindowShown(const std::string& title, pid_t pid)
{
    std::string cmd = "xdotool search --onlyvisible --pid " + std::to_string(pid) + " --name '^" + title +
                      "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The resident memory and its three kinds: anonymous (heap, stacks, pictures), pages of mapped
// files (libraries, fonts) and shared memory (the display's image transfers).
struct Resident {
    long total = -1, anon = -1, file = -1, shmem = -1;
};

Resident ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Resident r;
    std::string line;
    const std::pair<const char*, long Resident::*> fields[] = {
        {"VmRSS:", &Resident::total}, {"RssAnon:", &Resident::anon},
        {"RssFile:", &Resident::file}, {"RssShmem:", &Resident::shmem}};
    while (std::getline(status, line))
        for (const auto& [name, field] : fields)
            if (line.rfind(name, 0) == 0)
                r.*field = std::atol(line.c_str() + std::strlen(name));
    return r;
}

struct Run {
    double ms = -1;
    Resident rss;
};

Run StartAndTime(const std::vector<std::string>& argv, const std::string& title)
{
    std::vector<char*> a;
    std::vector<std::string> args = argv;
    for (auto& s : args)
        a.push_back(s.data());
    a.push_back(nullptr);
    Run run;
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, a[0], nullptr, nullptr, a.data(), environ) != 0)
        return run;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (WindowShown(title, pid)) {
            run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    run.rss = ResidentKiB(pid);
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    return run;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = PEXAMON_BUILD_DIR;
    const std::string sample = argc > 1 ? argv[1] : std::string();
    const int rounds = 7;
    // A profile of its own, so that no stored window place or device choice of the user plays in.
    char config[] = "/tmp/pexamon-startup-XXXXXX";
    if (!mkdtemp(config))
        return 1;
    setenv("XDG_CONFIG_HOME", config, 1);

    std::vector<double> pexamon, minimal, speedTest;
    Resident rss, rssMinimal;
    for (int i = 0; i < rounds; ++i) {
        std::vector<std::string> p = {folder + "/Pexamon"};
        if (!sample.empty())
            p.push_back(sample);
        Run a = StartAndTime(p, "Pexamon");
        Run b = StartAndTime({folder + "/bench/bench_minimal_frame"}, "MinimalFrame");
        const auto t0 = Clock::now();
        CFFTCalc fft;
        fft.MeasureSpeed();
        speedTest.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (a.ms < 0 || b.ms < 0) {
            std::fprintf(stderr, "a window did not show (Pexamon %.0f ms, minimal %.0f ms)\n", a.ms, b.ms);
            return 1;
        }
        pexamon.push_back(a.ms);
        minimal.push_back(b.ms);
        rss = a.rss;
        rssMinimal = b.rss;
    }
    const double p = Median(pexamon), m = Median(minimal), s = Median(speedTest);
    std::printf("start-up to the main window shown, median of %d rounds:\n", rounds);
    std::printf("  Pexamon %.0f ms (of which the FFT speed test %.0f ms), minimal wx frame %.0f ms\n", p, s, m);
    std::printf("  ratio: %.2f (goal: at most 1.5)\n", p / m);
    std::printf("resident memory after start-up: Pexamon %ld KiB, minimal wx frame %ld KiB: ratio %.2f (goal: at most "
                "1.25)\n",
                rss.total, rssMinimal.total, rssMinimal.total > 0 ? double(rss.total) / rssMinimal.total : -1.0);
    for (const auto& [name, r] : {std::pair<const char*, Resident>{"Pexamon", rss}, {"minimal wx frame", rssMinimal}})
        std::printf("  %s: anonymous %ld KiB, mapped files %ld KiB, shared memory %ld KiB\n", name, r.anon, r.file,
                    r.shmem);
    std::string rm = std::string("rm -rf ") + config;
    return std::system(rm.c_str()) == 0 ? 0 : 0;
}
