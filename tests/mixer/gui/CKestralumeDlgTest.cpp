/*
 * Drives the level dialog against a real private sound server and checks both ends: what the
 * controls show and what the server reports for the endpoint. A test arranges defaults, levels or
 * the direction first and then calls Open, since the dialog picks its list and selection from
 * them. Most input is sent as wx events that are handled before the call returns; two tests click
 * with a simulated pointer instead and have to pump the loop. Application and server outlive the
 * single test, so SetUp puts back the state that the tests share.
 */
#include <chrono>
#include <gtest/gtest.h>

#include <sched.h>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "MixerGui.h"
#include "mixer/CKestralumeDlg.h"
#include "support/MessageCapture.h"
#include "support/PactlVolumes.h"
#include "support/ServerFreeze.h"
#include "platform/audio_endpoints/PulseConnection.h"

using mixertest::App;
using mixertest::MoveSlider;
using mixertest::Pump;
using mixertest::PumpUntil;
using mixertest::Server;
using testsupport::PactlVolumes;

namespace {

class LevelDialog : public ::testing::Test {
protected:
    // Earlier tests leave other defaults, levels and directions behind, so these are set anew for
    // each test. The asserts end the set-up at once, and googletest then skips the test body, when
    // the server isn't usable.
    void SetUp() override
    {
        ASSERT_TRUE(Server().Ready());
        ASSERT_TRUE(Server().SetDefault("sink", "out1"));
        ASSERT_TRUE(Server().SetDefault("source", "mic1"));
        Server().Pactl("set-sink-volume out1 100% 100%");
        Server().Pactl("set-sink-volume out2 100% 100%");
        Server().Pactl("set-sink-volume mono 100%");
        App().m_bPlayback = 1;
    }
    // The dialog goes first, so that no open dialog sees its endpoints vanish and reports an error
    // while the modules are unloaded. A test that opened no dialog resets a null pointer, which
    // does nothing.
    void TearDown() override
    {
        m_dlg.reset();
        for (const auto& index : m_loaded)
            Server().Pactl("unload-module " + index);
    }
    // The short pump lets the events of showing the window run before the test looks at the
    // controls. The reference stays valid until TearDown or another Open replaces the dialog.
    CKestralumeDlg& Open()
    {
        m_dlg = std::make_unique<CKestralumeDlg>(App());
        m_dlg->Show();
        Pump(50);
        return *m_dlg;
    }
    // pactl prints the new module's index and a line break; the index is cut at the break so that
    // it can be put into an unload command. It is also noted in m_loaded for TearDown.
    std::string Load(const std::string& module)
    {
        std::string index = Server().Pactl("load-module " + module);
        index = index.substr(0, index.find('\n'));
        m_loaded.push_back(index);
        return index;
    }
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (unsigned i = 0; i < m_dlg->m_listDevices->GetCount(); ++i)
            items.push_back(m_dlg->m_listDevices->GetString(i).utf8_string());
        return items;
    }
    // The order is master, left, right, which the expected triples below rely on.
    std::vector<int> Sliders() const
    {
        return {m_dlg->m_sliderVolume->GetValue(), m_dlg->m_sliderLeft->GetValue(), m_dlg->m_sliderRight->GetValue()};
    }
    // SetSelection changes the list without sending an event, so the list box event is made by
    // hand; without it the dialog wouldn't learn of the choice.
    void Select(int index)
    {
        m_dlg->m_listDevices->SetSelection(index);
        wxCommandEvent event(wxEVT_LISTBOX, m_dlg->m_listDevices->GetId());
        event.SetInt(index);
        event.SetEventObject(m_dlg->m_listDevices);
        m_dlg->m_listDevices->GetEventHandler()->ProcessEvent(event);
    }
    void ClickMode()
    {
        wxCommandEvent event(wxEVT_BUTTON, m_dlg->m_buttonMode->GetId());
        event.SetEventObject(m_dlg->m_buttonMode);
        m_dlg->m_buttonMode->GetEventHandler()->ProcessEvent(event);
    }
    // A control that isn't there gives a text no label has, so the comparison fails with a
    // readable message instead of a null pointer being followed.
    std::string Label(const char* name) const
    {
        wxWindow* w = m_dlg->FindWindow(XRCID(name));
        return w ? w->GetLabel().utf8_string() : "<missing>";
    }

    // Declared before the dialog, and so destroyed after it: messages can still be captured while
    // the dialog is being taken down.
    testsupport::MessageCapture m_messages;
    std::unique_ptr<CKestralumeDlg> m_dlg;
    std::vector<std::string> m_loaded;
};

} // namespace

// The mixer's window thread lays out and paints at normal priority beside the private server, as
// on a desktop: at realtime priority it took turns of a round-robin slice with the sound tests'
// own threads run beside it, and under the sanitizers its work added up towards the kernel's
// realtime throttling, which holds every realtime thread of the core for the rest of its second.
TEST_F(LevelDialog, TheWindowThreadStaysAtNormalPriorityBesideTheServer)
{
    // The argument 0 asks about the calling thread, which is the window thread here. The kernel
    // may add the reset-on-fork flag to the policy it returns, so that bit is masked off before
    // comparing.
    EXPECT_EQ(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
}

// The default is moved to the second sink before opening, so selection 1 can't come from simply
// taking the first row. With channels at 40 and 60 the master shows the louder one, hence 60, 40,
// 60.
TEST_F(LevelDialog, OpensWithItsTextsTheSinksAndTheDefaultsLevels)
{
    ASSERT_TRUE(Server().SetDefault("sink", "out2"));
    Server().Pactl("set-sink-volume out2 40% 60%");
    CKestralumeDlg& dlg = Open();
    EXPECT_EQ(dlg.GetTitle(), "Kestralume Ver.1.3");
    EXPECT_EQ(Label("IDC_LABEL_VOLUME"), "Volume");
    EXPECT_EQ(Label("IDC_LABEL_LEFT"), "Left(ch1)");
    EXPECT_EQ(Label("IDC_LABEL_RIGHT"), "Right(ch2)");
    EXPECT_EQ(Label("wxID_OK"), "Close");
    EXPECT_EQ(Label("IDC_ABOUT"), "About");
    EXPECT_EQ(Label("IDC_MODE"), "Setting for recording");
    EXPECT_EQ(dlg.m_listDevices->GetFont().GetFaceName(), "Noto Sans CJK JP");
    EXPECT_EQ(dlg.FindWindow(XRCID("IDC_LABEL_LEFT"))->GetFont().GetFaceName(), "Noto Sans CJK JP");

    EXPECT_EQ(Items(), (std::vector<std::string>{"Speakers", "Headphones", "Mono"}));
    EXPECT_EQ(dlg.m_listDevices->GetSelection(), 1);
    EXPECT_EQ(App().m_nDefaultDevice, 1);
    EXPECT_EQ(Sliders(), (std::vector<int>{60, 40, 60}));
    EXPECT_TRUE(m_messages.Texts().empty());
}

// The server counts 65536 as 100 %, and the levels are rounded: 30 % is 19660.8, stored as 19661,
// and 10 % is 6553.6, stored as 6554. The master follows the louder channel, so it stays at 50
// while right is 50 and left drops to 30, then falls to 30 once right is at 10.
TEST_F(LevelDialog, TheMasterSliderSetsBothChannelsAndAChannelSliderOnlyItsOwn)
{
    CKestralumeDlg& dlg = Open();
    MoveSlider(dlg.m_sliderVolume, 50);
    EXPECT_EQ(PactlVolumes(Server(), "sink", "out1"), (std::vector<uint32_t>{32768, 32768}));
    MoveSlider(dlg.m_sliderLeft, 30);
    EXPECT_EQ(PactlVolumes(Server(), "sink", "out1"), (std::vector<uint32_t>{19661, 32768}));
    EXPECT_EQ(Sliders(), (std::vector<int>{50, 30, 50}));
    MoveSlider(dlg.m_sliderRight, 10);
    EXPECT_EQ(PactlVolumes(Server(), "sink", "out1"), (std::vector<uint32_t>{19661, 6554}));
    EXPECT_EQ(Sliders(), (std::vector<int>{30, 30, 10}));
    // Every position reads back as itself: no slider creeps down on read-back.
    for (int p = 0; p <= 100; ++p) {
        MoveSlider(dlg.m_sliderVolume, p);
        ASSERT_EQ(dlg.m_sliderVolume->GetValue(), p);
    }
}

// The window is raised and given time to settle, as the simulated pointer hits whatever lies at
// that screen position. The slider starts at 100 from SetUp, so a click at a quarter of its width
// has to lower it.
TEST_F(LevelDialog, ADragThroughTheRealToolkitReachesTheServer)
{
    CKestralumeDlg& dlg = Open();
    dlg.Raise();
    Pump(200);
    wxUIActionSimulator sim;
    wxRect r = dlg.m_sliderVolume->GetScreenRect();
    sim.MouseMove(r.x + r.width / 4, r.y + r.height / 2);
    Pump(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return dlg.m_sliderVolume->GetValue() < 100; }, 2000));
    Pump(100);
    int position = dlg.m_sliderVolume->GetValue();
    std::vector<uint32_t> volumes = PactlVolumes(Server(), "sink", "out1");
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0], volumes[1]);
    // The slider holds whole percents, so it may differ from the server's finer level by up to
    // half a percent; the bound leaves a little room above that.
    EXPECT_NEAR(volumes[0] * 100.0 / 65536.0, position, 0.51);
}

// No event tells the test when the dialog has read the server again, so it pumps for up to three
// periods. 29 % is stored as 19005 of 65536, just under 0.29, and 80 is the louder channel that
// the master shows.
TEST_F(LevelDialog, LevelsChangedElsewhereShowWithinTheReadBackPeriod)
{
    CKestralumeDlg& dlg = Open();
    // 29 % is 0.28999 as a scalar: it must show as 29, not be cut down to 28.
    Server().Pactl("set-sink-volume out1 29% 80%");
    EXPECT_TRUE(PumpUntil([&] { return Sliders() == std::vector<int>{80, 29, 80}; }, 3 * CKestralumeDlg::kReadBackMs));
    EXPECT_EQ(Sliders(), (std::vector<int>{80, 29, 80}));
    (void)dlg;
}

// With a single channel there is nothing for the right slider to set: moving it to 10 leaves the
// server at 45875, which is 70 %, and the slider springs back. The left slider acts as the master,
// so 20 appears on all three.
TEST_F(LevelDialog, AMonoSinkShowsItsMasterOnBothChannelSliders)
{
    CKestralumeDlg& dlg = Open();
    Server().Pactl("set-sink-volume mono 70%");
    Select(2);
    EXPECT_EQ(Sliders(), (std::vector<int>{70, 70, 70}));
    MoveSlider(dlg.m_sliderRight, 10);
    EXPECT_EQ(Sliders(), (std::vector<int>{70, 70, 70}));
    EXPECT_EQ(PactlVolumes(Server(), "sink", "mono"), (std::vector<uint32_t>{45875}));
    MoveSlider(dlg.m_sliderLeft, 20);
    EXPECT_EQ(Sliders(), (std::vector<int>{20, 20, 20}));
    EXPECT_TRUE(m_messages.Texts().empty());
}

// The default sink is changed while the dialog shows recording, so the switch back has to ask the
// server again: a remembered selection would give 0, the new default gives 2.
TEST_F(LevelDialog, TheModeButtonSwitchesDirectionAndFindsTheNewDefault)
{
    CKestralumeDlg& dlg = Open();
    ClickMode();
    EXPECT_EQ(App().m_bPlayback, 0);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Microphone"}));
    EXPECT_EQ(dlg.m_listDevices->GetSelection(), 0);
    EXPECT_EQ(Label("IDC_MODE"), "Setting for playing");
    MoveSlider(dlg.m_sliderVolume, 25);
    EXPECT_EQ(PactlVolumes(Server(), "source", "mic1"), (std::vector<uint32_t>{16384, 16384}));

    ASSERT_TRUE(Server().SetDefault("sink", "mono"));
    ClickMode();
    EXPECT_EQ(Items(), (std::vector<std::string>{"Speakers", "Headphones", "Mono"}));
    EXPECT_EQ(dlg.m_listDevices->GetSelection(), 2);
    EXPECT_EQ(Label("IDC_MODE"), "Setting for recording");
    EXPECT_TRUE(m_messages.Texts().empty());
}

// The direction is set after SetUp has chosen playback and before the dialog is made, which reads
// it while opening.
TEST_F(LevelDialog, StartedWithAnArgumentItOpensOnRecording)
{
    App().m_bPlayback = 0;
    Open();
    EXPECT_EQ(Items(), (std::vector<std::string>{"Microphone"}));
    EXPECT_EQ(Label("IDC_MODE"), "Setting for playing");
}

// The spare sink comes after the three fixed ones, hence index 3. Its entry in m_loaded is dropped
// because the test unloads the module itself. After the first message two more read-back periods
// and a slider move follow, and still one message is expected, with the endpoint pointer null.
TEST_F(LevelDialog, TheOpenSinkGoingAwaySaysErrorOnceAndMovesNothing)
{
    std::string spare = Load("module-null-sink sink_name=spare sink_properties=device.description=Spare");
    ASSERT_TRUE(Server().SetDefault("sink", "spare"));
    CKestralumeDlg& dlg = Open();
    ASSERT_EQ(dlg.m_listDevices->GetSelection(), 3);
    Server().Pactl("unload-module " + spare);
    m_loaded.clear();
    EXPECT_TRUE(PumpUntil([&] { return !m_messages.Texts().empty(); }, 3 * CKestralumeDlg::kReadBackMs));
    Pump(2 * CKestralumeDlg::kReadBackMs);
    MoveSlider(dlg.m_sliderVolume, 10);
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Error"}));
    EXPECT_EQ(dlg.m_endpoints.m_pEndpointVolume, nullptr);
    // The list still works: another endpoint can be chosen.
    Select(0);
    MoveSlider(dlg.m_sliderVolume, 40);
    EXPECT_EQ(PactlVolumes(Server(), "sink", "out1"), (std::vector<uint32_t>{26214, 26214}));
}

// The presenter moves the slider while the message is still open, which would call it again
// without end if the dialog didn't hold back nested messages. Once it has returned, the next move
// may ask again, hence two texts after position 8. The presenter refers to local variables, so the
// previous one is put back before the test ends.
TEST_F(LevelDialog, ASliderMovedWithNothingSelectedAsksForASelectionOnce)
{
    CKestralumeDlg& dlg = Open();
    dlg.m_listDevices->SetSelection(wxNOT_FOUND);
    std::vector<std::string> texts;
    // While the message is open, the slider goes on moving.
    auto previous = platform::SetMessagePresenter([&](const platform::MessageRequest& r) {
        texts.push_back(r.text);
        MoveSlider(dlg.m_sliderVolume, 5);
        MoveSlider(dlg.m_sliderVolume, 6);
        return static_cast<int>(platform::IDOK);
    });
    MoveSlider(dlg.m_sliderVolume, 7);
    EXPECT_EQ(texts, (std::vector<std::string>{"Select Item in ListBox."}));
    MoveSlider(dlg.m_sliderVolume, 8);
    EXPECT_EQ(texts.size(), 2u);
    platform::SetMessagePresenter(previous);
    EXPECT_EQ(PactlVolumes(Server(), "sink", "out1"), (std::vector<uint32_t>{65536, 65536}));
}

// A click on a slider while the server is frozen: the mixer waits for the server once and says
// "Error" once; the rest of the click, the read-back and another click pass without a wait of
// their own. Once the server goes on, the endpoint chosen again takes its level.
TEST_F(LevelDialog, AClickWhileTheServerIsFrozenMeetsOneWaitAndOneError)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    // The time one request may wait for the server is the yardstick: the first click must end in
    // under two such waits, which rules out a second full wait, and everything after it in under
    // one.
    const double limit = std::chrono::duration<double>(platform::audio::kRequestLimit).count();
    CKestralumeDlg& dlg = Open();
    dlg.Raise();
    Pump(200);
    wxUIActionSimulator sim;
    const wxRect r = dlg.m_sliderVolume->GetScreenRect();
    sim.MouseMove(r.x + r.width / 4, r.y + r.height / 2);
    Pump(50);

    testsupport::ServerFreeze freeze(Server().ServerAddress());
    ASSERT_TRUE(freeze.Frozen());
    auto start = Clock::now();
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return !m_messages.Texts().empty(); }, static_cast<int>(4000 * limit)));
    EXPECT_LT(seconds(start), 2 * limit) << "the click met one wait on the server";

    start = Clock::now();
    // The pumping counts towards the measured time too, so this part fits under one limit only
    // while three read-back periods and the 200 ms stay below it.
    Pump(3 * CKestralumeDlg::kReadBackMs);
    sim.MouseMove(r.x + 3 * r.width / 4, r.y + r.height / 2);
    sim.MouseClick();
    Pump(200);
    EXPECT_LT(seconds(start), limit) << "nothing more waited on the frozen server";
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Error"}));

    freeze.Thaw();
    // The server has served the mixer's questions from before the freeze once it answers a new
    // client's.
    ASSERT_FALSE(Server().Pactl("info").empty());
    // The failed endpoint isn't taken up again by itself; selecting it anew opens it, and then 40
    // % arrives as 26214. The message list still holds the single error from the freeze.
    Select(0);
    MoveSlider(dlg.m_sliderVolume, 40);
    EXPECT_EQ(PactlVolumes(Server(), "sink", "out1"), (std::vector<uint32_t>{26214, 26214}));
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Error"}));
}
