// The application's decision tables: help topics, level-program command lines, the file-name
// prompt's filters, the stored window rectangle's acceptance and the slider's scale and scroll actions.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/shell/StartProgram.h"
#include "platform/ui/FileDialog.h"
#include "app/frame/CMainFrame.h"
#include "app/CPexamonApp.h"
#include "app/frame/CSliderBar.h"
#include "app/frame/CSliderCtrl2.h"

namespace {

// The whole context value decides, not its low part: 0x10000 + 32771 gives topic 100, while 32771
// alone falls back to 4. Different contexts may share a topic: 0x10000 + 59392 and 0x50000 +
// 0xE800 have the same low part and both give 94.
TEST(HelpTopics, ContextsMapToTheirTopicsAndEverythingElseToTheContents)
{
    struct Case {
        unsigned long context;
        unsigned topic;
    } cases[] = {
        {0x10000 + 32771, 100},   // spectrum display button
        {0x10000 + 32772, 106},   {0x10000 + 32773, 80},  {0x10000 + 32776, 84},  {0x10000 + 32777, 62},
        {0x10000 + 32779, 82},    {0x10000 + 32780, 64},  {0x10000 + 32781, 66},  {0x10000 + 32789, 120},
        {0x10000 + 32791, 108},   {0x10000 + 32792, 140}, {0x10000 + 32793, 116}, {0x10000 + 32794, 102},
        {0x10000 + 32796, 104},   {0x10000 + 32798, 118}, {0x10000 + 32801, 86},  {0x10000 + 32802, 114},
        {0x10000 + 32803, 68},    {0x10000 + 32806, 48},  {0x10000 + 32807, 50},  {0x10000 + 32808, 52},
        {0x10000 + 32810, 88},    {0x10000 + 32811, 74},  {0x10000 + 32813, 110}, {0x10000 + 32814, 112},
        {0x10000 + 32815, 98},    {0x10000 + 32816, 54},  {0x10000 + 32817, 56},  {0x10000 + 32818, 58},
        {0x10000 + 32819, 76},    {0x10000 + 32820, 34},  {0x10000 + 57601, 32},  {0x10000 + 57606, 40},
        {0x10000 + 57607, 36},    {0x10000 + 57609, 38},  {0x10000 + 57616, 42},  {0x10000 + 57620, 42},
        {0x10000 + 57625, 42},    {0x10000 + 57664, 146}, {0x10000 + 57665, 44},  {0x10000 + 59392, 94},
        {0x10000 + 59393, 96},    {0x20000 + 130, 132},   {0x20000 + 138, 128},   {0x20000 + 139, 122},
        {0x20000 + 143, 130},     {0x20000 + 144, 134},   {0x20000 + 148, 124},   {0x20000 + 151, 126},
        {0x20000 + 152, 136},     {0x50000 + 0xE800, 94}, {0x50000 + 0xE801, 96},
        // Not in the map: the contents topic.
        {0, 4},                   {0x10000 + 57615, 4},   {0x10000 + 57626, 4},   {0x10000 + 32840, 4},
        {0x20000 + 128, 4},       {0x20000 + 153, 4},     {0x50000 + 103, 4},     {32771, 4},
    };
    // Failures print the context in hex, where the two parts of the sum stay readable: 0x10000 +
    // 32771 shows as 18003.
    for (const Case& c : cases)
        EXPECT_EQ(CPexamonApp::GetHelpTopic(c.context), c.topic) << std::hex << c.context;
}

// The rows on both sides of the switch are major 5 and 6. Device 0 adds no argument for the old
// program, while device 2 adds "/D2".
TEST(LevelPrograms, TheMixerBesideUsOnNewSystemsTheOldVolumeProgramBefore)
{
    // The test stops on an empty folder, because the expected paths would then still begin with
    // '/' and the last check in the loop would prove nothing.
    const std::string here = platform::ExecutableFolder();
    ASSERT_FALSE(here.empty());
    struct Case {
        bool recording;
        int major;
        int device;
        std::string program;
        std::vector<std::string> args;
    } cases[] = {
        {false, 10, 0, "/Kestralume", {}},
        {true, 10, 3, "/Kestralume", {"-r"}},   // the stored device plays no part here
        {true, 6, 0, "/Kestralume", {"-r"}},
        {false, 5, 0, "/SNDVOL32.EXE", {"/PLAY"}},
        {true, 5, 0, "/SNDVOL32.EXE", {"/RECORD"}},
        {true, 5, 2, "/SNDVOL32.EXE", {"/RECORD", "/D2"}},
        {false, 0, 1, "/SNDVOL32.EXE", {"/PLAY", "/D1"}},
    };
    for (const Case& c : cases) {
        CPexamonApp::ProgramLine line = CPexamonApp::LevelProgramFor(c.recording, c.major, c.device);
        EXPECT_EQ(line.path, here + c.program) << c.major;
        EXPECT_EQ(line.args, c.args) << c.major;
        EXPECT_EQ(line.path.front(), '/') << "never left to a search of PATH";
    }
}

// The prompt is observed through a replaced presenter, so no dialog opens and the request itself
// can be compared field by field.
TEST(FileNamePrompt, EachTypeHasItsFilterAndEveryFileOnce)
{
    struct Case {
        int type;
        std::string typeText, pattern, allText, extension;
    } cases[] = {
        {0, "Wave ﾌｧｲﾙ (*.wav)", "*.wav", "All Files (*.*)", "wav"},
        {1, "CSV ﾌｧｲﾙ (*.csv)", "*.csv", "All Files (*.*)", "csv"},
        {2, "TXT ﾌｧｲﾙ (*.txt)", "*.txt", "All Files (*.*)", "txt"},
        {-1, "All Files (*.*)", "*", "", ""},   // one filter, not the same one twice
    };
    for (const Case& c : cases) {
        std::vector<platform::FileDialogRequest> asked;
        // The presenter records the request and returns an empty optional, as if no file had been
        // chosen, which is why PromptFileName must return false. It holds a reference to asked,
        // which lives for one pass of the loop only.
        auto old = platform::SetFileDialogPresenter([&](const platform::FileDialogRequest& r) {
            asked.push_back(r);
            return std::optional<std::string>();
        });
        std::string path = "/tmp/x";
        EXPECT_FALSE(CPexamonApp::PromptFileName(path, c.type));
        // The former presenter goes back before the assertion below, which can leave the test
        // early and would otherwise leave a presenter behind that refers to a destroyed vector.
        platform::SetFileDialogPresenter(old);
        // Exactly one request is required before asked[0] is read; with none, the index would be
        // out of range.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].typeText, c.typeText) << c.type;
        EXPECT_EQ(asked[0].pattern, c.pattern) << c.type;
        EXPECT_EQ(asked[0].allText, c.allText) << c.type;
        EXPECT_EQ(asked[0].defaultExtension, c.extension) << c.type;
    }
}

// Rectangles are left, top, right, bottom, so sizes are differences: 119 - 100 is 19 pixels and
// refused, 120 - 100 is 20 and accepted. The minimised row is 160 by 27 pixels, large enough by
// that measure, so it is its position that rules it out.
TEST(WindowPosition, OnlyARectangleOnTheScreensThatExistIsTaken)
{
    const std::vector<platform::RECT> one = {{0, 0, 1600, 1000}};
    // Two screens side by side, the second one shorter.
    const std::vector<platform::RECT> two = {{0, 0, 1600, 1000}, {1600, 0, 2880, 800}};
    // The two-screen rows show that the screens count together. The window from 1200 to 2000 fits
    // in neither screen alone yet is accepted, while the one reaching down to 950 is refused
    // because the second screen ends at 800, even though its upper part is visible.
    struct Case {
        platform::RECT rc;
        const std::vector<platform::RECT>* screens;
        bool accepted;
        const char* what;
    } cases[] = {
        {{100, 100, 900, 700}, &one, true, "an ordinary window"},
        {{100, 100, 119, 700}, &one, false, "19 pixels wide"},
        {{100, 100, 120, 700}, &one, true, "20 pixels wide"},
        {{100, 100, 900, 119}, &one, false, "19 pixels high"},
        {{100, 100, 900, 120}, &one, true, "20 pixels high"},
        {{-32000, -32000, -31840, -31973}, &one, false, "closed while minimised"},
        {{-8, -8, 1608, 1008}, &one, true, "closed while maximised"},
        {{-11 - 10, 100, 500, 600}, &one, false, "more than the slack off the left edge"},
        {{0, 0, 0, 0}, &one, false, "nothing stored"},
        {{1200, 100, 2000, 700}, &two, true, "across both screens"},
        {{1800, 600, 2400, 950}, &two, false, "below the shorter screen, where no screen is"},
        {{1800, 100, 2400, 700}, &one, false, "on a screen that is gone"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::IsAcceptableWindowPos(c.rc, *c.screens), c.accepted) << c.what;
}

// The rows agree with the magnitude divided by 2147483647, truncated, plus one: 4294967294 gives 2
// + 1 = 3, and 10000000000 gives 4 + 1 = 5, with either sign. Dividing the range by the factor
// then leaves a value that fits a 32-bit int.
TEST(PositionSlider, ScaleFactorKeepsTheRangeInTheControl)
{
    struct Case {
        int64_t max;
        int64_t factor;
    } cases[] = {
        {0, 1}, {44100, 1}, {2147483646, 1}, {2147483647, 2}, {4294967294, 3}, {10000000000LL, 5}, {-10000000000LL, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSliderCtrl2::ScaleFor(c.max), c.factor) << c.max;
}

// The modes form two groups: 0 to 2 respond to the key and redraw codes but not to 4 and 8, and 3
// and 4 respond to code 8 alone.
TEST(PositionSlider, ScrollActionsByDisplayModeAndCode)
{
    using A = CSliderBar::Action;
    // Rows: display modes 0..4; columns: scroll codes 0..8.
    const A table[5][9] = {
        {A::KeyLeft, A::KeyRight, A::Redraw, A::Redraw, A::None, A::Redraw, A::Redraw, A::Redraw, A::None},
        {A::KeyLeft, A::KeyRight, A::Redraw, A::Redraw, A::None, A::Redraw, A::Redraw, A::Redraw, A::None},
        {A::KeyLeft, A::KeyRight, A::Redraw, A::Redraw, A::None, A::Redraw, A::Redraw, A::Redraw, A::None},
        {A::None, A::None, A::None, A::None, A::None, A::None, A::None, A::None, A::Redraw},
        {A::None, A::None, A::None, A::None, A::None, A::None, A::None, A::None, A::Redraw},
    };
    // All 45 pairs are checked, so a change to one mode or code cannot go unnoticed in another.
    for (int mode = 0; mode < 5; ++mode)
        for (int code = 0; code < 9; ++code)
            EXPECT_EQ(CSliderBar::ActionFor(mode, code), table[mode][code]) << "mode " << mode << " code " << code;
    // Mode 5 lies just past the last row and must give no action.
    EXPECT_EQ(CSliderBar::ActionFor(5, CSliderBar::SB_THUMBTRACK), A::None);
}

} // namespace
