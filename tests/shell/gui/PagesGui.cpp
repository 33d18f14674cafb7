/*
 * Hosts settings dialogs in a test program and drives them while they are modal. A global
 * environment starts the toolkit, registers the XML resource handlers and makes one event loop
 * active. DuringModal has to be called before ShowModal: its timer fires inside the modal loop and
 * runs the callback, which can use Pump and Screenshot and must end the dialog itself.
 */
#include "PagesGui.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "platform/ui/MessageBox.h"
#include "shell/shared/COwnerDrawButton.h"

extern void InitPexamonResources();

namespace pagestest {

namespace {

wxGUIEventLoop* g_loop = nullptr;

class PagesGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        wxApp::SetInstance(new wxApp);
        static char name[] = "test_shell_gui";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        // wxEntryStart does not call OnInit; wxEntry, which is not used here, would.
        wxTheApp->OnInit();
        g_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(g_loop);
        wxXmlResource::Get()->InitAllHandlers();
        wxXmlResource::Get()->AddHandler(new COwnerDrawButtonXmlHandler);
        InitPexamonResources();
        platform::SetDefaultCaption("Pexamon");
    }
    void TearDown() override
    {
        wxEventLoopBase::SetActive(nullptr);
        delete g_loop;
        wxEntryCleanup();
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new PagesGuiEnvironment);

} // namespace

void DuringModal(std::function<void()> f)
{
    // A timer fires from whichever loop runs: the modal one, once it has started. (Not a queued
    // call: queued calls made while f runs would wait until f has returned.)
    auto* timer = new wxTimer;
    timer->Bind(wxEVT_TIMER, [timer, f](wxTimerEvent&) {
        // Let the sheet map and lay out before it is driven.
        Pump(150);
        f();
        // Deleting the timer directly would destroy the handler while it is still running.
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->StartOnce(20);
}

void Pump(int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Inside DuringModal this is the dialog's own loop, not g_loop.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Zero milliseconds handles nothing, as the time is checked first.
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
    const char* folder = std::getenv("PEXAMON_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    // Gives the last change time to be painted before the whole screen is captured.
    Pump(200);
    std::string command = "import -window root '" + std::string(folder) + "/" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace pagestest
