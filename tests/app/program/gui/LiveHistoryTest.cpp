// The 3-D display and the time-frequency chart as a user meets them when the live sound is not the
// sound drawn before: a file of one channel, then monitoring in two, and the reverse. The picture
// is laid out anew for the sound that runs, with one pane a shown channel, and each live block is
// drawn into it.
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include "AppGui.h"
#include "app/CommandIds.h"
#include "app/document/CPexamonDoc.h"
#include "app/frame/CMainFrame.h"
#include "app/view/CPexamonView.h"
#include "app/view/CPexamonViewCanvas.h"
#include "platform/profile/Profile.h"
#include "support/LiveSinkSuite.h"
#include "support/MessageCapture.h"
#include "support/PicturePixels.h"
#include "support/SoundClients.h"

using apptest::App;
using apptest::Pump;
using apptest::PumpUntil;

namespace {

// The pointer is read anew at each call and dereferenced unchecked, so call this only while a
// session is started.
CPexamonDoc& Doc()
{
    return *CPexamonApp::m_pDoc;
}

CPexamonView& View()
{
    return *CPexamonApp::m_pView;
}

// Gives back the status of std::system, 0 on success. The arguments reach the shell unquoted, so a
// path with a space in it would fall apart. -D turns dithering off.
int Sox(const std::string& args)
{
    return std::system(("sox -D -q " + args).c_str());
}

// What the picture shows of its layout, at one moment between two blocks.
struct Layout {
    int panes = 0;
    std::vector<uint32_t> pixels;
};

// The drawing lock is held over both readings, so the pane count and the pixels belong to the same
// moment. The pixels are a copy, which can be compared after the lock is released.
Layout Look()
{
    std::lock_guard<std::recursive_mutex> hold(CPexamonApp::m_csDraw);
    const CDraw3DWave& g = View().m_graph;
    Layout l;
    // Only the tops of the first two boxes are compared: different tops count as two panes, equal
    // ones as one, so the result is never anything but 1 or 2.
    l.panes = g.Box[0].YBackTop != g.Box[1].YBackTop ? 2 : 1;
    l.pixels = testsupport::PicturePixels(View().m_Picture.Surface()).pixels;
    return l;
}

class LiveHistory : public testsupport::LiveSinkSuite<> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server->Ready());
        apptest::LiveSoundSettings(session.Dir().File("temp.wav"));
        const std::string left = session.Dir().File("l.wav"), right = session.Dir().File("r.wav");
        source = session.Dir().File("source.wav");
        ASSERT_EQ(Sox("-n -r 44100 -c 1 -b 16 " + left + " synth 60 sine 1000 vol 0.5"), 0);
        ASSERT_EQ(Sox("-n -r 44100 -c 1 -b 16 " + right + " synth 60 sine 3000 vol 0.5"), 0);
        // -M puts the two mono files side by side as the channels of one, 1000 Hz left and 3000 Hz
        // right. It is played once for the whole table of cases, hence the 60 seconds.
        ASSERT_EQ(Sox("-M " + left + " " + right + " " + source), 0);
        mono = session.Dir().File("Documents/mono.wav");
        stereo = session.Dir().File("Documents/stereo.wav");
        ASSERT_EQ(Sox("-n -r 22050 -c 1 -b 8 " + mono + " synth 3 sine 500 vol 0.5"), 0);
        // Its 20 seconds outlast the two waits of up to 5 seconds each in the case that plays it.
        ASSERT_EQ(Sox("-n -r 44100 -c 2 -b 16 " + stereo + " synth 20 sine 500 sine 2000 vol 0.5"), 0);
    }

    apptest::Session session;
    std::string source, mono, stereo;
};

TEST_F(LiveHistory, EachDisplayIsLaidOutForTheSoundThatRunsAndDrawsItsBlocks)
{
    struct Case {
        const char* name;
        int display;
        bool monoFile;
        int preset;
        bool play;       // the file plays; otherwise the sink's stereo tone is monitored
        int panes;
    };
    // The first four cases change the number of panes between the file and the live sound; the
    // last two keep it at two.
    const Case cases[] = {
        {"chart, a mono file, then monitoring in stereo", ID_CHART_DISPLAY, true, CWaveWnd::PresetCd, false, 2},
        {"3-D, a mono file, then monitoring in stereo", ID_3D_DISPLAY, true, CWaveWnd::PresetCd, false, 2},
        {"chart, a stereo file, then monitoring in mono", ID_CHART_DISPLAY, false, CWaveWnd::PresetTelephone, false, 1},
        {"3-D, a stereo file, then monitoring in mono", ID_3D_DISPLAY, false, CWaveWnd::PresetTelephone, false, 1},
        {"chart, a stereo file, then monitoring in stereo", ID_CHART_DISPLAY, false, CWaveWnd::PresetCd, false, 2},
        {"chart, a stereo file played", ID_CHART_DISPLAY, false, CWaveWnd::PresetCd, true, 2},
    };
    testsupport::ChildProcesses children;
    ASSERT_TRUE(children.Spawn({"paplay", "--device=live", "--latency-msec=100", source}));
    ASSERT_TRUE(PumpUntil([] { return server->SinkHasInput("live"); }, 10000));
    testsupport::MessageCapture messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the session starts, so the preset is already in the profile when the
        // program comes up.
        platform::Profile::Instance().WriteInt("Parameter", "RecParamDef", c.preset);
        ASSERT_TRUE(session.Start(c.monoFile ? mono : stereo));
        App().MainFrame()->SetSize(40, 40, 1000, 640);
        wxCommandEvent display(wxEVT_MENU, c.display);
        App().MainFrame()->GetEventHandler()->ProcessEvent(display);
        View().GetCanvas()->Refresh();
        Pump(500);
        // This fixes the starting point: without it, a picture that had two panes all along would
        // pass the check after monitoring starts.
        ASSERT_EQ(Look().panes, c.monoFile ? 1 : 2) << "the file's own picture";

        CWaveWnd& w = Doc().m_Wave;
        ASSERT_TRUE(apptest::ChooseFromMenu('s', c.play ? 'p' : 'm', c.play ? ID_PLAY : ID_MONITOR));
        ASSERT_TRUE(PumpUntil([&] { return View().m_graph.BlockCount > 3; }, 5000)) << "live blocks are drawn";
        const Layout first = Look();
        EXPECT_EQ(first.panes, c.panes) << "one pane a channel of the sound that runs";
        // Counts the pixels that differ from the fixed first look, not from the previous one. The
        // shorter of the two pictures bounds the loop, so a change of size cannot read past an
        // end.
        auto changed = [&] {
            const Layout now = Look();
            size_t n = 0;
            for (size_t i = 0; i < std::min(now.pixels.size(), first.pixels.size()); i++)
                n += first.pixels[i] != now.pixels[i];
            return n;
        };
        EXPECT_TRUE(PumpUntil([&] { return changed() > 100; }, 5000)) << "the blocks since are on screen";
        ASSERT_TRUE(apptest::ChooseFromMenu('s', 's', ID_STOP));
        // Both flags are awaited because a case may have monitored or played; the session is
        // stopped only after that.
        ASSERT_TRUE(PumpUntil([&] { return !w.m_Monitoring && !w.m_PlayPressed; }, 5000));
        session.Stop();
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front().text;
}

} // namespace
