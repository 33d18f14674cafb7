#include "ShellGui.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include "platform/profile/Profile.h"
#include "platform/ui/MessageBox.h"
#include "shared/COwnerDrawButton.h"
#include "support/Snapshots.h"
#include "support/TempDir.h"

extern void InitPexamonResources();

namespace shelltest {

namespace {

wxGUIEventLoop* g_loop = nullptr;

class ShellGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        platform::Profile::Instance().SetFile("");
        // The toolkit's file chooser keeps its recent files and its own settings: in a folder of
        // this run, not the user's. Set before the toolkit starts, which reads them only once.
        m_data = std::make_unique<testsupport::TempDir>();
        setenv("XDG_DATA_HOME", m_data->Path().c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        wxApp::SetInstance(new wxApp);
        static char name[] = "test_shell_gui";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxTheApp->CallOnInit();
        g_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(g_loop);
        // wx errors go to the test output, not into message boxes nobody answers.
        delete wxLog::SetActiveTarget(new wxLogStderr);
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
        m_data.reset();
    }

private:
    std::unique_ptr<testsupport::TempDir> m_data;
};

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ShellGuiEnvironment);

} // namespace

bool PumpUntil(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
        g_loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

} // namespace shelltest

namespace shelltest {

void Snapshot(const char* name)
{
    testsupport::SnapshotScreen(name, [] { Pump(300); });
}

} // namespace shelltest
