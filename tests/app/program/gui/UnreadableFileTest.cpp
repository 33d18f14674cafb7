// A file that can no longer be read, in the history displays: the display draws its own picture of
// silence, as for a silent file of the same form, and not a picture of another display.
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppGui.h"
#include "app/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/view/CPexamonView.h"
#include "platform/profile/Profile.h"
#include "support/PicturePixels.h"
#include "support/Snapshots.h"

using apptest::App;
using apptest::Pump;

namespace {

CPexamonView& View()
{
    return *CPexamonApp::m_pView;
}

std::vector<uint32_t> WindowPixels()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    return testsupport::PicturePixels(View().m_Picture.Surface()).pixels;
}

// The window after the display is chosen from the menu, as the user sees it, on the file.
std::vector<uint32_t> Shown(apptest::Session& session, const std::string& file, int mode, bool deleteFirst)
{
    platform::Profile& p = platform::Profile::Instance();
    p.SetKey(CPexamonApp::kProfileKey);
    p.WriteInt("Parameter", "FFTFlg", 1);
    EXPECT_TRUE(session.Start(file));
    App().MainFrame()->Raise();
    Pump(200);
    if (deleteFirst) {
        EXPECT_TRUE(std::filesystem::remove(file));
    }
    EXPECT_TRUE(apptest::ChooseFromMenu('v', mode == ID_3D_DISPLAY ? '3' : 'm', mode));
    EXPECT_TRUE(apptest::PumpUntil([] { return View().DisplayMode >= 3; }, 5000));
    Pump(300);
    testsupport::SnapshotScreen(std::string("unreadable ") + (deleteFirst ? "deleted" : "silent") +
                                    std::to_string(mode),
                                [] { Pump(100); });
    std::vector<uint32_t> pixels = WindowPixels();
    session.Stop();
    return pixels;
}

} // namespace

TEST(UnreadableFile, TheHistoryDisplaysDrawADeletedFileAsSilence)
{
    for (const int mode : {ID_3D_DISPLAY, ID_CHART_DISPLAY}) {
        SCOPED_TRACE(mode == ID_3D_DISPLAY ? "3-D" : "chart");
        std::vector<uint32_t> silent, deleted;
        {
            apptest::Session session;
            const std::string file = session.Dir().File("silence.wav");
            ASSERT_EQ(std::system(("sox -D -q -n -r 44100 -c 2 -b 16 " + file + " trim 0 2").c_str()), 0);
            silent = Shown(session, file, mode, false);
        }
        {
            apptest::Session session;
            const std::string file = session.Dir().File("tone.wav");
            ASSERT_EQ(std::system(("sox -D -q -n -r 44100 -c 2 -b 16 " + file + " synth 2 sine 1000 vol 0.5").c_str()), 0);
            deleted = Shown(session, file, mode, true);
        }
        ASSERT_FALSE(silent.empty());
        ASSERT_EQ(deleted.size(), silent.size());
        size_t differ = 0;
        for (size_t i = 0; i < silent.size(); ++i)
            differ += deleted[i] != silent[i];
        EXPECT_EQ(differ, 0u) << "pixels unlike the silent file's picture";
    }
}
