// The display-refresh thread: while sound runs it hands the newest analysis window to the view.
#include "display/CDraw3DWave.h"
#include "platform/os/Timing.h"

namespace {
constexpr int kTickMs = 10;
}

int CDraw3DWave::StartDrawThread()
{
    // At most one refresh thread.
    StopDrawThread();
    DrawThreadStop = 0;
    DrawThread = std::make_unique<std::thread>(&CDraw3DWave::DrawThreadProc, this);
    return 1;
}

void CDraw3DWave::StopDrawThread()
{
    DrawThreadStop = 1;
    if (!DrawThread)
        return;
    if (DrawThread->joinable())
        DrawThread->join();
    DrawThread.reset();
}

int CDraw3DWave::DrawThreadProc(CDraw3DWave* graph)
{
    return graph->DrawThreadLoop();
}

int CDraw3DWave::DrawThreadLoop()
{
    int (*tick)() = DrawTick;
    while (DrawThreadStop == 0) {
        SleepMs(kTickMs);
        if (tick)
            tick();
    }
    return 1;
}
