#include "PagesGui.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "support/Snapshots.h"

namespace pagestest {

void DuringModal(std::function<void()> f)
{
    // A timer fires from whichever loop runs: the modal one, once it has started. (Not a queued
    // call: queued calls made while f runs would wait until f has returned.)
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [timer, f](wxTimerEvent&) {
        // Let the sheet map and lay out before it is driven.
        Pump(150);
        f();
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(20);
}

void Pump(int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    while (std::chrono::steady_clock::now() < end) {
        while (loop->Pending())
            loop->Dispatch();
        wxTheApp->ProcessPendingEvents();
        loop->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Screenshot(const std::string& name)
{
    testsupport::SnapshotScreen(name, [] { Pump(200); });
}

void ClickWithPointer(wxWindow* w, double across, double down)
{
    ASSERT_NE(w, nullptr);
    wxUIActionSimulator sim;
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + static_cast<int>(r.width * across), r.y + static_cast<int>(r.height * down));
    Pump(50);
    sim.MouseClick();
    Pump(100);
}

void PressKey(int keyCode)
{
    wxUIActionSimulator sim;
    sim.Char(keyCode);
    Pump(100);
}

wxWindow* FindShownTopLevel(const std::function<bool(wxWindow*)>& is)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown() && is(w))
            return w;
    return nullptr;
}

} // namespace pagestest
