#include "support/EventPump.h"

#include <chrono>
#include <thread>

#include <wx/app.h>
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

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    EnsureWxApp();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

} // namespace testsupport
