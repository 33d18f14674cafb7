/*
 * Sets up the one wx application, sound server and event loop that the GUI tests of this program
 * share, and gives them ways to run the loop and move sliders. The environment builds them before
 * the first test and takes them down after the last, so App, Server and the pump functions may be
 * called only between those points. No main loop runs: events are dispatched only while a test
 * pumps.
 */
#include "MixerGui.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/slider.h>

#include "platform/ui/MessageBox.h"

namespace mixertest {

namespace {

CKestralumeApp* g_app = nullptr;
testsupport::PrivateSoundServer* g_server = nullptr;
wxGUIEventLoop* g_loop = nullptr;

class MixerGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The application first: the server leaves the thread that makes it at normal priority
        // only where it finds a GUI application, and this thread is the mixer's window thread.
        g_app = new CKestralumeApp;
        wxApp::SetInstance(g_app);
        // Static, because wx keeps pointers to the arguments beyond this call.
        static char name[] = "test_mixer_gui";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        g_server = new testsupport::PrivateSoundServer({
            "module-null-sink sink_name=out1 sink_properties=device.description=Speakers",
            "module-null-sink sink_name=out2 sink_properties=device.description=Headphones",
            "module-null-sink sink_name=mono channels=1 sink_properties=device.description=Mono",
            "module-null-source source_name=mic1 description=Microphone",
        });
        g_loop = new wxGUIEventLoop;
        // Without an active loop, wx code that asks for the current one would get null.
        wxEventLoopBase::SetActive(g_loop);
        CKestralumeApp::LoadResources();
        platform::SetDefaultCaption("Kestralume");
    }
    // The loop goes before wx is shut down, and wxEntryCleanup also deletes the application
    // object, so g_app isn't deleted here.
    void TearDown() override
    {
        wxEventLoopBase::SetActive(nullptr);
        delete g_loop;
        wxEntryCleanup();
        delete g_server;
    }
};

// Registered during static initialisation, before the tests start; googletest takes ownership of
// the object.
[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new MixerGuiEnvironment);

} // namespace

CKestralumeApp& App()
{
    return *g_app;
}

testsupport::PrivateSoundServer& Server()
{
    return *g_server;
}

// Events run and done() is asked before the clock is looked at, so even 0 ms gives one full pass.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        g_loop->Yield(true);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// SetValue sends no event, so the scroll event is processed by hand; its handlers have finished on
// return.
void MoveSlider(wxSlider* slider, int position)
{
    slider->SetValue(position);
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
}

} // namespace mixertest
