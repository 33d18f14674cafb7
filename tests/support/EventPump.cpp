#include "support/EventPump.h"

#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

namespace testsupport {

void EnsureWxApp()
{
    // wxTheApp casts to the GUI application class; a console one is what runs here.
    if (wxAppConsole::GetInstance())
        return;
    static wxInitializer* initializer = new wxInitializer();
    (void)initializer;
}

namespace {

// Runs step() every pauseMs until the condition holds or the time is up; returns the condition.
bool StepUntil(const std::function<void()>& step, int pauseMs, const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        step();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
}

} // namespace

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    EnsureWxApp();
    return StepUntil([] { wxAppConsole::GetInstance()->ProcessPendingEvents(); }, 1, condition, timeoutMs);
}

void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

bool RunGuiLoopUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return StepUntil(
        [] {
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->Yield(true);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        },
        2, condition, timeoutMs);
}

void RunGuiLoopFor(int ms)
{
    RunGuiLoopUntil([] { return false; }, ms);
}

} // namespace testsupport
