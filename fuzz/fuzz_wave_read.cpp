// Opens arbitrary bytes as a WAVE file and reads windows from it, the way a user's file is opened
// and shown.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/ui/MessageBox.h"
#include "sound/CWaveWnd.h"

namespace {

CWaveWnd* g_wave;
std::string g_path;
int g_fd = -1;

// Window sizes stay small so that each input runs fast; the reading paths are the same.
constexpr int kMaxWindowBytes = 1 << 16;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetMessagePresenter([](const platform::MessageRequest&) { return static_cast<int>(platform::IDOK); });
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pexamon-fuzz-XXXXXX.wav";
    g_fd = mkstemps(pattern.data(), 4);
    if (g_fd < 0) {
        std::perror("mkstemps");
        std::abort();
    }
    g_path = pattern;
    std::atexit([] { unlink(g_path.c_str()); });
    g_wave = new CWaveWnd;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ftruncate(g_fd, 0) != 0 || pwrite(g_fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    CWaveWnd& w = *g_wave;
    w.m_DataOffset = 0;
    w.m_DataLength = 0;
    WAVEFORMATEX f;
    int opened = w.ReadWaveFormat(g_path, f);
    int align = opened ? f.nBlockAlign : 4;
    w.m_WindowBytes = std::min(std::max(align, 1) * 512, kMaxWindowBytes);
    const int64_t len = w.m_DataLength;
    const int64_t positions[] = {0, len / 2 - len / 2 % std::max(align, 1), len, len - 1, static_cast<int64_t>(size), -1};
    for (int64_t p : positions)
        for (int mode : {0, 1}) {
            int got = w.ReadWindow(g_path, p, mode);
            if (got < 0 || got > w.m_WindowBytes)
                std::abort();
        }
    return 0;
}
