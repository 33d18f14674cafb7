// The marker table as the refresh thread sees it, holding the drawing lock, while blank detection
// stores its markers beside a file whose marker file holds others: the table goes from the old
// markers to the new ones once, and the comparison with the file never shows the file's markers
// in the table.
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "AppGui.h"
#include "app/view/CPexamonView.h"
#include "platform/wave/WaveFormat.h"
#include "app/dialogs/CAutoBlankDlg.h"
#include "app/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/document/CPexamonDoc.h"
#include "support/MessageCapture.h"
#include "support/WaveFiles.h"
#include "support/WhenShown.h"

using apptest::App;
using apptest::Pump;

namespace {

constexpr int64_t kOldMarker = 7;

// A marker file holding one marker per channel at the frame.
void WriteMarkerFile(const std::string& path, int64_t frame)
{
    MarkerTableRecord t;
    for (int c = 0; c < 2; ++c) {
        t.Count[c] = 1;
        t.Position[c][0] = frame;
        t.InUse[c][0] = 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(t.Count), sizeof t.Count);
    out.write(reinterpret_cast<const char*>(t.Position), sizeof t.Position);
    out.write(reinterpret_cast<const char*>(t.InUse), sizeof t.InUse);
}

// Half a second of loud sound, then a second and a half of silence: one blank in each channel.
std::vector<uint8_t> LoudThenSilent()
{
    std::vector<uint8_t> data(44100 * 4 * 2, 0);
    for (size_t i = 0; i < 22050 * 2; ++i)
        data[i * 2 + 1] = ((i / 2) & 1) ? 0x40 : 0xC0;
    return data;
}

TEST(MarkerTable, BlankDetectionNeverShowsTheMarkerFilesOldTableWhileItStoresItsOwn)
{
    apptest::Session session;
    testsupport::MessageCapture messages;
    const std::string file = session.Dir().File("blanks.wav"), markers = session.Dir().File("blanks.mkf");
    testsupport::WriteWave(file, platform::MakePcmFormat(44100, 16, 2), LoudThenSilent());
    WriteMarkerFile(markers, kOldMarker);
    ASSERT_TRUE(session.Start(file));
    CDraw3DWave& graph = CPexamonApp::m_pView->m_graph;
    ASSERT_EQ(graph.MarkerTable.Position[0][0], kOldMarker);

    // What a live block would draw: the table, read under the drawing lock as the refresh thread does.
    std::atomic<bool> done{false};
    std::atomic<int> sawOldAfterNew{0};
    std::thread reader([&] {
        bool sawNew = false;
        while (!done) {
            std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
            const bool old = graph.MarkerTable.Count[0] == 1 && graph.MarkerTable.Position[0][0] == kOldMarker;
            if (!old)
                sawNew = true;
            else if (sawNew)
                ++sawOldAfterNew;
        }
    });

    testsupport::WhenShown<CAutoBlankDlg> dialog([](CAutoBlankDlg& d) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(&d);
        d.ProcessWindowEvent(ok);
    });
    for (int run = 0; run < 20; ++run) {
        // Whatever the file holds now, the detection's own markers go there.
        WriteMarkerFile(markers, kOldMarker);
        wxCommandEvent blank(wxEVT_MENU, ID_AUTO_BLANK);
        App().MainFrame()->GetEventHandler()->ProcessEvent(blank);
        Pump(10);
    }
    done = true;
    reader.join();
    EXPECT_EQ(dialog.shown, 20);
    EXPECT_EQ(sawOldAfterNew, 0) << "the refresh thread would have drawn the file's old markers";
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(graph.MarkerTable.Count[c], 1);
        EXPECT_NEAR(static_cast<double>(graph.MarkerTable.Position[c][0]), 1.5 * 44100, 4);
    }
    EXPECT_EQ(graph.IsMarkerFileCurrent(), 1) << "the file holds the new markers";
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
