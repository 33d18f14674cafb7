/*
 * Runs the real application object inside a test program without its main loop. A global test
 * environment starts the toolkit once and makes an event loop active without running it; PumpUntil
 * turns that loop by hand until a condition holds or time is up. A Session first points the
 * settings and documents folders into its temporary directory, then Start initialises the
 * application and Stop closes its window and shuts it down.
 */
#include "AppGui.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include <wx/evtloop.h>
#include <wx/init.h>

#include "platform/profile/Profile.h"
#include "platform/ui/MessageBox.h"
#include "shell/CMainFrame.h"

namespace apptest {

namespace {

CPexamonApp* g_app = nullptr;
wxGUIEventLoop* g_loop = nullptr;

class AppGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // An assertion of the framework fails the test instead of waiting for a dialog's answer.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE() << "wx assertion " << cond << " in " << func << " (" << file << ":" << line << "): " << msg;
        });
        g_app = new CPexamonApp;
        wxApp::SetInstance(g_app);
        static char name[] = "test_shell_app_gui";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        g_app->SetAppName(CPexamonApp::kAppName);
        platform::SetDefaultCaption(CPexamonApp::kAppName);
        g_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(g_loop);
    }
    void TearDown() override
    {
        wxEventLoopBase::SetActive(nullptr);
        delete g_loop;
        // Also deletes the application object handed to SetInstance, so g_app must not be deleted
        // here or used afterwards.
        wxEntryCleanup();
    }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppGuiEnvironment);

} // namespace

CPexamonApp& App()
{
    return *g_app;
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        while (g_loop->Pending())
            g_loop->Dispatch();
        g_app->ProcessPendingEvents();
        g_app->ProcessIdle();
        // Tested after the events and before the deadline, so even a timeout of 0 makes one full
        // pass and can succeed.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

Session::Session()
{
    setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1);
    std::filesystem::create_directories(m_dir.File("Documents"));
    setenv("XDG_DOCUMENTS_DIR", m_dir.File("Documents").c_str(), 1);
    // Without a sound server of the test's the sound library keeps its runtime folder here, not
    // in a folder of its own under /tmp that nothing removes.
    if (!std::getenv("PULSE_RUNTIME_PATH")) {
        setenv("PULSE_RUNTIME_PATH", m_dir.File("pulse").c_str(), 1);
        m_ownRuntimePath = true;
    }
}

Session::~Session()
{
    Stop();
    // Otherwise the next Session would find the variable set and keep a path into this one's
    // directory.
    if (m_ownRuntimePath)
        unsetenv("PULSE_RUNTIME_PATH");
}

std::string Session::ProfileFile() const
{
    return m_dir.File(std::string(CPexamonApp::kProfileKey) + ".ini");
}

bool Session::Start(const std::string& commandLineFile)
{
    // Set before InitInstance, so Stop cleans up even after a failed start.
    m_started = true;
    bool ok = g_app->InitInstance(commandLineFile);
    Pump(100);
    return ok;
}

void Session::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (CMainFrame* frame = g_app->MainFrame())
        frame->Close(true);
    // A closed top-level window is deleted later, in idle handling, so ExitInstance is held back
    // until the frame is gone, for at most about 5 seconds.
    PumpUntil([] { return g_app->MainFrame() == nullptr; }, 5000);
    Pump(50);
    g_app->ExitInstance();
}

} // namespace apptest
