// Device notifications reach their handler while a modal dialog runs its own loop, in order.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include "platform/wave/WaveEvent.h"
#include "support/ScriptedWaveBackend.h"

namespace {

// Brings wxWidgets up once before the first test and down after the last, since dialogs need an
// application object.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Set before wxEntryStart, which would otherwise create an application object itself;
        // wxEntryCleanup deletes this one.
        wxApp::SetInstance(new wxApp);
        static char name[] = "test_platform_gui";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        ASSERT_TRUE(wxTheApp->CallOnInit());
        m_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(m_loop);
    }
    void TearDown() override
    {
        // The active loop is cleared before it is deleted, so wxWidgets is not left pointing at a
        // freed object.
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        wxEntryCleanup();
    }

private:
    wxGUIEventLoop* m_loop = nullptr;
};
// Registered during static initialisation, before the tests run; googletest takes ownership and
// deletes it.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

TEST(WaveModal, NotificationsArriveInOrderWhileAModalDialogRuns)
{
    testsupport::ScriptedWaveBackend backend;
    const int count = 200;
    // Both vectors get their full size here, because the device is handed addresses into them and
    // they must not move.
    std::vector<std::vector<uint8_t>> memory(count, std::vector<uint8_t>(64));
    std::vector<platform::WaveHeader> headers(count);

    wxDialog dialog(nullptr, wxID_ANY, "modal");
    std::vector<platform::WaveHeader*> seen;
    dialog.Bind(EVT_WAVE_NOTIFY, [&](platform::WaveEvent& e) {
        seen.push_back(e.GetHeader());
        if (static_cast<int>(seen.size()) == count)
            dialog.EndModal(wxID_OK);
    });
    std::unique_ptr<platform::WaveDevice> dev;
    ASSERT_EQ(backend.Open(platform::WaveDevice::Direction::Input, 0, platform::MakePcmFormat(44100, 16, 2), &dialog, dev),
              platform::WAVE_OK);
    auto* device = backend.Input();
    for (auto& h : headers) {
        h.data = memory[&h - headers.data()].data();
        h.bufferLength = 64;
        device->Prepare(&h);
        device->Queue(&h);
    }
    device->Start();

    // The device fills its buffers on a thread of its own once the dialog's loop runs.
    std::thread capture;
    // The call stays queued until ShowModal runs its loop, so the captures begin only while the
    // dialog is modal.
    dialog.CallAfter([&] {
        capture = std::thread([&] {
            for (int i = 0; i < count; ++i)
                device->Capture(std::vector<uint8_t>(64, static_cast<uint8_t>(i)));
        });
    });
    // Ends the dialog with wxID_CANCEL after ten seconds, so missing notifications fail the test
    // instead of hanging it.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(wxID_CANCEL); });
    guard.StartOnce(10000);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    guard.Stop();
    capture.join();
    ASSERT_EQ(seen.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(seen[i], &headers[i]);
    dev->Close();
}

} // namespace
