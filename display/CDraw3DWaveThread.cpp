// The display-refresh thread: while sound runs it hands the newest analysis window to the view.
#include "display/CDraw3DWave.h"

#include <chrono>

int CDraw3DWave::StartDrawThread()
{
    // At most one refresh thread.
    StopDrawThread();
    {
        std::lock_guard<std::mutex> lock(DrawThreadMutex);
        DrawThreadStop = 0;
        DrawThreadWoken = false;
    }
    DrawThread = std::make_unique<std::thread>(&CDraw3DWave::DrawThreadProc, this);
    return 1;
}

void CDraw3DWave::StopDrawThread()
{
    {
        std::lock_guard<std::mutex> lock(DrawThreadMutex);
        DrawThreadStop = 1;
    }
    DrawThreadWakes.notify_all();
    if (!DrawThread)
        return;
    if (DrawThread->joinable())
        DrawThread->join();
    DrawThread.reset();
}

void CDraw3DWave::WakeDrawThread()
{
    {
        std::lock_guard<std::mutex> lock(DrawThreadMutex);
        DrawThreadWoken = true;
    }
    DrawThreadWakes.notify_all();
}

int CDraw3DWave::DrawThreadProc(CDraw3DWave* graph)
{
    return graph->DrawThreadLoop();
}

int CDraw3DWave::DrawThreadLoop()
{
    int (*tick)() = DrawTick;
    const auto period = std::chrono::milliseconds(DrawTickMs);
    std::unique_lock<std::mutex> lock(DrawThreadMutex);
    for (;;) {
        DrawThreadWakes.wait_for(lock, period, [this] { return DrawThreadStop != 0 || DrawThreadWoken; });
        if (DrawThreadStop != 0)
            return 1;
        DrawThreadWoken = false;
        // A stop or a wake given during the tick is seen once it has finished.
        lock.unlock();
        if (tick)
            tick();
        lock.lock();
    }
}
