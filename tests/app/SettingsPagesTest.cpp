/*
 * Tests the settings pages through in-memory control tables. The usual path is to load a
 * SheetSettings record into a PageCores, show a page so that its table is filled, change entries
 * by control ID, call the page's handler, then Leave the page and compare what Store or
 * GetSettings returns. Changing a table entry runs no page code, so a test that expects an
 * immediate reaction must call OnCommand, OnSelChange or OnDeltaPos itself. Values typed into
 * edits reach the page when it is left, and a refused value makes Leave return false. The profile
 * is a process-wide singleton, pointed at a temporary file for the length of each test.
 */
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <tuple>

#include "PageCores.h"
#include "platform/profile/Profile.h"
#include "platform/strings/StringTable.h"
#include "support/DistinctSettings.h"
#include "support/MessageCapture.h"
#include "support/TempDir.h"

using testsupport::DistinctSettings;
using testsupport::MarkedSettings;
using testsupport::PageFieldsText;

namespace {

// googletest builds a new fixture for each test, so a test may change record freely. Within one
// test the changes add up, which matters where a loop edits record and later code loads it again.
class SettingsPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The custom colour test relies on a profile that has no USER_COLOR section yet, so the
        // file is a new one in this test's own directory.
        platform::Profile::Instance().SetFile(dir.File("p.ini"));
        record = DistinctSettings(dir.File("temp.wav"));
    }
    // Runs before the fixture's members are destroyed, so the singleton has already been given
    // another file name when dir goes.
    void TearDown() override { platform::Profile::Instance().SetFile(""); }

    testsupport::TempDir dir;
    SheetSettings record;
    // Tests that loop over cases declare a local PageCores with the same name, which hides this
    // one and gives each case pages without leftovers from the case before.
    PageCores pages;
};

// The returned reference points into p and lives only as long as p does. Whatever is not matched
// above the last return gives the colour page, so a newly added page needs a branch of its own.
PageCore& PageNamed(PageCores& p, const std::string& name)
{
    if (name == "fft")
        return p.fft;
    if (name == "detail")
        return p.detail;
    if (name == "3d")
        return p.spec3d;
    if (name == "wave")
        return p.wave;
    if (name == "wavelet")
        return p.wavelet;
    if (name == "rec")
        return p.rec;
    if (name == "meas")
        return p.meas;
    return p.color;
}

// The pages loaded from a copy of the record, the named one shown.
PageCore& LoadAndShow(PageCores& p, SheetSettings record, const std::string& name)
{
    // Load has to come before Show, because Show fills the controls from the values the page holds
    // at that moment.
    p.Load(record);
    PageCore& page = PageNamed(p, name);
    p.Show(page);
    return page;
}

// The position in this array is the capture index that ends up in BufferFlag: picking
// IDC_CAPTURE_8 stores 8.
const char* const kCaptureRadios[] = {"IDC_CAPTURE_0", "IDC_CAPTURE_1", "IDC_CAPTURE_2", "IDC_CAPTURE_3",
                                      "IDC_CAPTURE_4", "IDC_CAPTURE_5", "IDC_CAPTURE_6", "IDC_CAPTURE_7",
                                      "IDC_CAPTURE_8", "IDC_CAPTURE_9", "IDC_CAPTURE_10"};

// Stands in for a click on a radio button. The table does not clear the other buttons, so the loop
// leaves exactly one checked before the command is sent. t must be the table of p.meas, and index
// must lie from 0 to 10.
void ChooseCapture(PageCores& p, TableControls& t, int index)
{
    for (int i = 0; i < 11; ++i)
        t.c[kCaptureRadios[i]].check = i == index;
    p.meas.OnCommand(kCaptureRadios[index]);
}

} // namespace

TEST_F(SettingsPagesTest, PagesNeverShownStoreWhatTheyWereLoadedWith)
{
    pages.Load(record);
    // out starts from MarkedSettings and not from the loaded record, so the texts can only match
    // through what Store writes.
    SheetSettings out = MarkedSettings();
    pages.Store(out);
    EXPECT_EQ(PageFieldsText(out), PageFieldsText(record));
}

// Sends the record through the control texts of all eight pages. Leave also applies the range
// checks, so DistinctSettings must supply values that each page accepts; a new field with an
// out-of-range value fails here at Leave.
TEST_F(SettingsPagesTest, PagesShownAndLeftGiveBackTheirValuesThroughTheControls)
{
    pages.Load(record);
    for (PageCore* p : std::initializer_list<PageCore*>{&pages.fft, &pages.detail, &pages.spec3d, &pages.wave, &pages.wavelet,
                                                        &pages.rec, &pages.meas, &pages.color}) {
        pages.Show(*p);
        // The controls hold the loaded values; reading them back must change nothing.
        pages.Show(*p);
        EXPECT_TRUE(pages.Leave(*p));
    }
    // The tables can still be read after the page was left. The exact texts matter: 0.5 is shown
    // without trailing zeros.
    EXPECT_EQ(pages.TableOf(pages.fft).c["IDC_DB_CONST"].text, "0.5");
    EXPECT_EQ(pages.TableOf(pages.fft).c["IDC_CH2_HIGH"].text, "16000");
    EXPECT_EQ(pages.TableOf(pages.detail).c["IDC_WINDOW"].selection, 2);
    EXPECT_EQ(pages.TableOf(pages.wavelet).c["IDC_WAVELET"].items.at(5), "Daubechies4");
    SheetSettings out = MarkedSettings();
    pages.Store(out);
    EXPECT_EQ(PageFieldsText(out), PageFieldsText(record));
}

TEST_F(SettingsPagesTest, SpinsStepTheirValueAndKeepItInsideTheirLimits)
{
    // A step is not always a fixed amount added to the text. In the first two rows 15 goes up to
    // 20 but down to 0, and IDC_LOWER goes from -50 to either 0 or -100.
    struct Case {
        const char* page;
        const char* spin;
        const char* edit;
        const char* before;
        int delta;   // -1 up arrow, +1 down arrow
        // Compared as text, so the number format is tested along with the value. For example 0.5
        // stepped down by 1 would be -0.5, which is below 0 and becomes the smallest value, shown
        // as 1e-06.
        const char* after;
    } cases[] = {
        {"fft", "IDC_SPIN_CH1_LOW", "IDC_CH1_LOW", "15", -1, "20"},
        {"fft", "IDC_SPIN_CH1_LOW", "IDC_CH1_LOW", "15", +1, "0"},
        {"fft", "IDC_SPIN_CH1_HIGH", "IDC_CH1_HIGH", "95995", -1, "96000"},
        {"fft", "IDC_SPIN_CH2_LOW", "IDC_CH2_LOW", "96000", -1, "96000"},
        {"fft", "IDC_SPIN_CH2_HIGH", "IDC_CH2_HIGH", "-7", +1, "0"},
        {"fft", "IDC_SPIN_DB_MIN", "IDC_DB_MIN", "-60", -1, "-59"},
        {"fft", "IDC_SPIN_DB_MIN", "IDC_DB_MIN", "30", -1, "30"},
        {"fft", "IDC_SPIN_DB_MAX", "IDC_DB_MAX", "-200", +1, "-200"},
        {"fft", "IDC_SPIN_LINEAR_MIN", "IDC_LINEAR_MIN", "0", +1, "0"},
        {"fft", "IDC_SPIN_LINEAR_MAX", "IDC_LINEAR_MAX", "10000", -1, "10000"},
        {"fft", "IDC_SPIN_DB_CONST", "IDC_DB_CONST", "2", +1, "1"},
        // Reaching 0 shows 0 (the edit's range refuses it later); only below 0 gives the smallest.
        {"fft", "IDC_SPIN_DB_CONST", "IDC_DB_CONST", "1", +1, "0"},
        {"fft", "IDC_SPIN_DB_CONST", "IDC_DB_CONST", "0.5", +1, "1e-06"},
        {"fft", "IDC_SPIN_DB_CONST", "IDC_DB_CONST", "10000", -1, "10000"},
        {"detail", "IDC_SPIN_HOLD_TIME", "IDC_HOLD_TIME", "100", -1, "100"},
        {"detail", "IDC_SPIN_HOLD_TIME", "IDC_HOLD_TIME", "1", +1, "1"},
        {"detail", "IDC_SPIN_PEAK_COUNT", "IDC_PEAK_COUNT", "10", -1, "10"},
        {"detail", "IDC_SPIN_PEAK_COUNT", "IDC_PEAK_COUNT", "3", -1, "4"},
        {"detail", "IDC_SPIN_AVERAGE_COUNT", "IDC_AVERAGE_COUNT", "1", +1, "1"},
        {"detail", "IDC_SPIN_AVERAGE_COUNT", "IDC_AVERAGE_COUNT", "9999", -1, "10000"},
        {"3d", "IDC_SPIN_SPEC_LINES", "IDC_SPEC_LINES", "50", +1, "50"},
        {"3d", "IDC_SPIN_OCT_LINES", "IDC_OCT_LINES", "1000", -1, "1000"},
        {"3d", "IDC_SPIN_FREQ_LINES", "IDC_FREQ_LINES", "60", -1, "61"},
        {"3d", "IDC_SPIN_CHART_LINES", "IDC_CHART_LINES", "60", +1, "59"},
        {"3d", "IDC_SPIN_COLOR_START", "IDC_COLOR_START", "1", +1, "1"},
        {"3d", "IDC_SPIN_COLOR_END", "IDC_COLOR_END", "22050", -1, "22050"},
        {"3d", "IDC_SPIN_OVERLAP", "IDC_OVERLAP", "0", +1, "0"},
        {"wave", "IDC_SPIN_WIDTH", "IDC_WIDTH", "15", +1, "10"},
        {"wave", "IDC_SPIN_WIDTH", "IDC_WIDTH", "11995", -1, "12000"},
        {"wave", "IDC_SPIN_LOWER", "IDC_LOWER", "-50", -1, "0"},
        {"wave", "IDC_SPIN_LOWER", "IDC_LOWER", "-50", +1, "-100"},
        {"wave", "IDC_SPIN_UPPER", "IDC_UPPER", "0", -1, "100"},
        {"wave", "IDC_SPIN_UPPER", "IDC_UPPER", "100", -1, "100"},
        {"wavelet", "IDC_SPIN_LEVEL_FROM", "IDC_LEVEL_FROM", "15", -1, "15"},
        {"wavelet", "IDC_SPIN_LEVEL_TO", "IDC_LEVEL_TO", "1", +1, "1"},
        {"wavelet", "IDC_SPIN_ORIG_MIN", "IDC_ORIG_MIN", "-100", +1, "-100"},
        {"wavelet", "IDC_SPIN_ORIG_MAX", "IDC_ORIG_MAX", "99.5", -1, "100"},
        {"wavelet", "IDC_SPIN_WAVELET_MIN", "IDC_WAVELET_MIN", "-1000", +1, "-1000"},
        {"wavelet", "IDC_SPIN_WAVELET_MAX", "IDC_WAVELET_MAX", "0", -1, "1"},
    };
    for (const auto& c : cases) {
        PageCores pages;
        PageCore& page = LoadAndShow(pages, record, c.page);
        TableControls& t = pages.TableOf(page);
        // The step starts from the text in the edit at that moment and not from the loaded value.
        // That is why a case may begin outside the limits: -7 in IDC_CH2_HIGH stepped down ends at
        // 0.
        t.c[c.edit].text = c.before;
        page.OnDeltaPos(c.spin, c.delta);
        EXPECT_EQ(t.c[c.edit].text, c.after) << c.page << " " << c.spin << " from " << c.before << " by " << c.delta;
    }
}

TEST_F(SettingsPagesTest, EditsOutsideTheirRangeKeepThePageShown)
{
    struct Case {
        const char* page;
        const char* edit;
        const char* text;
        // The complete message, which tells the kinds of refusal apart. A number outside the
        // limits gets a text naming both limits, while abc or nan in a numeric edit and 12x in an
        // integer edit only get a request for a number or an integer.
        const char* message;
    } cases[] = {
        {"fft", "IDC_CH1_LOW", "-1", "0 から 96000 までの整数を入力してください。"},
        {"fft", "IDC_CH2_HIGH", "96001", "0 から 96000 までの整数を入力してください。"},
        {"fft", "IDC_DB_CONST", "0", "1e-06 から 10000 までの数値を入力してください。"},
        {"fft", "IDC_DB_MIN", "abc", "数値を入力してください。"},
        {"fft", "IDC_DB_MAX", "nan", "数値を入力してください。"},
        {"detail", "IDC_HOLD_TIME", "0", "1 から 100 までの整数を入力してください。"},
        {"detail", "IDC_PEAK_COUNT", "11", "1 から 10 までの整数を入力してください。"},
        {"detail", "IDC_AVERAGE_COUNT", "10001", "1 から 10000 までの整数を入力してください。"},
        {"3d", "IDC_FREQ_LINES", "49", "50 から 1000 までの整数を入力してください。"},
        {"3d", "IDC_COLOR_END", "22051", "1 から 22050 までの整数を入力してください。"},
        {"3d", "IDC_OVERLAP", "101", "0 から 100 までの整数を入力してください。"},
        {"wave", "IDC_UPPER", "101", "-100 から 100 までの整数を入力してください。"},
        {"wave", "IDC_WIDTH", "0.5", "1 から 12000 までの数値を入力してください。"},
        {"wavelet", "IDC_LEVEL_FROM", "16", "1 から 15 までの整数を入力してください。"},
        {"wavelet", "IDC_ORIG_MAX", "100.5", "-100 から 100 までの数値を入力してください。"},
        {"wavelet", "IDC_WAVELET_MIN", "-1001", "-1000 から 1000 までの数値を入力してください。"},
        {"rec", "IDC_LEVEL", "1", "-90 から 0 までの整数を入力してください。"},
        {"rec", "IDC_SECONDS", "0", "1 から 100 までの整数を入力してください。"},
        {"rec", "IDC_SECONDS", "12x", "整数を入力してください。"},
    };
    for (const auto& c : cases) {
        PageCores pages;
        PageCore& page = LoadAndShow(pages, record, c.page);
        TableControls& t = pages.TableOf(page);
        // Kept so that the one bad edit can be undone below.
        std::string good = t.c[c.edit].text;
        // Must exist before Leave is called, since the refusal shows its message during that call.
        testsupport::MessageCapture messages;
        t.c[c.edit].text = c.text;
        EXPECT_FALSE(pages.Leave(page)) << c.page << " " << c.edit << " " << c.text;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message}) << c.edit;
        // The refused edit gets the focus, so the user lands on the value to correct.
        EXPECT_EQ(t.focus, c.edit);
        // With only this text restored the page can be left, which proves that this edit alone
        // caused the refusal and that a refusal does not lock the page.
        t.c[c.edit].text = good;
        EXPECT_TRUE(pages.Leave(page)) << c.edit;
    }
}

TEST_F(SettingsPagesTest, SpectrumRangesAreOrderedAndSeparatedWhenStored)
{
    // The first six values go in and the last six are expected back. Reversed ends are swapped:
    // -10 and -90 become -90 and -10. Equal ends are moved apart by 1 on both sides: -60 and -60
    // become -61 and -59. At a limit only the free end moves, so 96000 twice becomes 95999 and
    // 96000.
    struct Case {
        double dbMin, dbMax, linMin, linMax;
        int low, high;
        double dbMinOut, dbMaxOut, linMinOut, linMaxOut;
        int lowOut, highOut;
    } cases[] = {
        {-60, -60, 5, 5, 1000, 1000, -61, -59, 4, 6, 999, 1001},
        {-10, -90, 300, 2, 5000, 100, -90, -10, 2, 300, 100, 5000},
        // Never shown with equal ends at the ends of the scale: the widened range stays on it.
        {-100, 0, 0, 1, 0, 0, -100, 0, 0, 1, 0, 1},
        {-100, 0, 0, 1, 96000, 96000, -100, 0, 0, 1, 95999, 96000},
    };
    for (const auto& c : cases) {
        // Uses the page core alone, with SetSettings and GetSettings and no controls, so the
        // correction seen here does not depend on the checks made by Leave.
        FFTPageCore page;
        SheetSettings s = record;
        s.FFT16Min = c.dbMin, s.FFT16Max = c.dbMax, s.FFT8Min2 = c.linMin, s.FFT8Max2 = c.linMax;
        // Both channels get the same ends, so the expectations below show that each channel is
        // corrected.
        s.FreqLeftMin = s.FreqRightMin = c.low;
        s.FreqLeftMax = s.FreqRightMax = c.high;
        page.SetSettings(s);
        SheetSettings out;
        page.GetSettings(out);
        EXPECT_EQ(out.FFT16Min, c.dbMinOut) << c.dbMin;
        EXPECT_EQ(out.FFT16Max, c.dbMaxOut) << c.dbMax;
        EXPECT_EQ(out.FFT8Min2, c.linMinOut);
        EXPECT_EQ(out.FFT8Max2, c.linMaxOut);
        EXPECT_EQ(out.FreqLeftMin, c.lowOut) << c.low;
        EXPECT_EQ(out.FreqLeftMax, c.highOut) << c.high;
        EXPECT_EQ(out.FreqRightMin, c.lowOut);
        EXPECT_EQ(out.FreqRightMax, c.highOut);
        EXPECT_EQ(page.m_Ch1Low, c.lowOut) << "the page keeps the corrected values";
    }
}

// Covers equal ends typed by the user, as opposed to equal ends that arrive in a record. At 0 or
// 96000 there is no room to widen on both sides and Leave refuses; 1000 twice is accepted, since
// it can become 999 and 1001.
TEST_F(SettingsPagesTest, EqualFrequencyEndsThatCannotBeSeparatedAreRefused)
{
    // The first element names std::tuple because a nested braced list has no type of its own; the
    // other two convert to that type.
    for (auto [low, high, refused] : {std::tuple{0, 0, true}, {96000, 96000, true}, {1000, 1000, false}}) {
        PageCores pages;
        pages.Load(record);
        TableControls& t = pages.Show(pages.fft);
        t.c["IDC_CH2_LOW"].text = std::to_string(low);
        t.c["IDC_CH2_HIGH"].text = std::to_string(high);
        testsupport::MessageCapture messages;
        EXPECT_EQ(pages.Leave(pages.fft), !refused) << low;
        EXPECT_EQ(messages.messages.size(), refused ? 1u : 0u);
        if (refused) {
            // Both edits hold the same number, and the focus goes to the lower end of the pair.
            EXPECT_EQ(t.focus, "IDC_CH2_LOW");
        }
    }
}

TEST_F(SettingsPagesTest, SpectrumPageEnablingAndAxisRules)
{
    struct Case {
        int autoScale, levelAxis;
        // At most one group is enabled. Automatic scale switches both off; without it, axis 1
        // enables the dB edits and axis 0 the linear ones.
        bool dbGroup, linearGroup;
    } cases[] = {{1, 0, false, false}, {1, 1, false, false}, {0, 0, false, true}, {0, 1, true, false}};
    for (const auto& c : cases) {
        PageCores pages;
        // These writes go to the fixture's record, so after the loop it still holds the last case:
        // automatic scale off and level axis 1. The checks below start from that state.
        record.AutoFlag = c.autoScale;
        record.YDSP2 = c.levelAxis;
        pages.Load(record);
        TableControls& t = pages.Show(pages.fft);
        for (const char* id : {"IDC_DB_LABEL", "IDC_DB_MIN", "IDC_SPIN_DB_MIN", "IDC_DB_MAX", "IDC_SPIN_DB_MAX", "IDC_DB_UNIT2"})
            EXPECT_EQ(t.c[id].enabled, c.dbGroup) << id << " auto " << c.autoScale << " axis " << c.levelAxis;
        for (const char* id : {"IDC_LINEAR_LABEL", "IDC_LINEAR_MIN", "IDC_SPIN_LINEAR_MAX", "IDC_LINEAR_TILDE"})
            EXPECT_EQ(t.c[id].enabled, c.linearGroup) << id << " auto " << c.autoScale << " axis " << c.levelAxis;
        EXPECT_TRUE(t.c["IDC_CH1_LOW"].enabled && t.c["IDC_DB_CONST"].enabled);
    }

    // Octave bands never go with a linear frequency axis.
    PageCores pages;
    record.Spector = 0;
    record.FFTMemFlag = 0;
    pages.Load(record);
    TableControls& t = pages.Show(pages.fft);
    const auto types = {"IDC_SPECTRUM", "IDC_OCTAVE_1_1", "IDC_OCTAVE_1_3", "IDC_OCTAVE_1_12"};
    const auto axes = {"IDC_AXIS_LINEAR", "IDC_AXIS_LOG", "IDC_AXIS_DOREMI", "IDC_AXIS_CDE", "IDC_AXIS_MIDI"};
    // The checks are set before the command is sent, because the handler works from the state of
    // the radios.
    t.Choose(types, "IDC_OCTAVE_1_3");
    pages.fft.OnCommand("IDC_OCTAVE_1_3");
    // The latest pick wins and the other group gives way: an octave type moves the axis to
    // logarithmic, and picking the linear axis afterwards moves the type back to the plain
    // spectrum.
    EXPECT_EQ(t.c["IDC_AXIS_LOG"].check, 1);
    t.Choose(axes, "IDC_AXIS_LINEAR");
    pages.fft.OnCommand("IDC_AXIS_LINEAR");
    EXPECT_EQ(t.c["IDC_SPECTRUM"].check, 1);

    // Default: the page's own values, the reference left alone.
    t.c["IDC_AUTO_SCALE"].check = 1;
    pages.fft.OnCommand("IDC_DEFAULT");
    EXPECT_EQ(t.c["IDC_CH1_HIGH"].text, "20000");
    EXPECT_EQ(t.c["IDC_LINEAR_MAX"].text, "600");
    EXPECT_EQ(t.c["IDC_LEVEL_DB"].check, 1);
    EXPECT_EQ(t.c["IDC_DB_CONST"].text, "0.5");
    // Follows from the rule in the cases above: the dB edits need automatic scale off and the dB
    // axis chosen, which is the state Default sets.
    EXPECT_TRUE(t.c["IDC_DB_MIN"].enabled);
}

TEST_F(SettingsPagesTest, SpectrumDetailHoldEnablingListsAndDefault)
{
    record.HoldFlag = 1;
    // Overlay choice 2 depends on the peak hold, so clearing the hold further down has to move it
    // to another choice.
    record.OverlayFlg = 2;
    pages.Load(record);
    TableControls& t = pages.Show(pages.detail);
    EXPECT_TRUE(t.c["IDC_2CH_HOLD_OVERLAY"].enabled);
    t.c["IDC_ALL_HOLD"].check = 1;
    pages.detail.OnCommand("IDC_ALL_HOLD");
    // Holding without a time limit leaves the hold time nothing to control, so its edit and its
    // spin are both disabled.
    EXPECT_FALSE(t.c["IDC_HOLD_TIME"].enabled);
    EXPECT_FALSE(t.c["IDC_SPIN_HOLD_TIME"].enabled);
    t.c["IDC_PEAK_HOLD"].check = 0;
    pages.detail.OnCommand("IDC_PEAK_HOLD");
    EXPECT_FALSE(t.c["IDC_ALL_HOLD"].enabled);
    EXPECT_FALSE(t.c["IDC_2CH_HOLD_OVERLAY"].enabled);
    EXPECT_EQ(t.c["IDC_2CH_SEPARATE"].check, 1) << "overlaid hold spectra need the hold";

    // The lists count when the tab is left.
    t.c["IDC_ZERO"].selection = 2;
    t.c["IDC_WINDOW"].selection = 4;
    EXPECT_TRUE(pages.Leave(pages.detail));
    SheetSettings out;
    pages.detail.GetSettings(out);
    EXPECT_EQ(out.Zero, 2);
    EXPECT_EQ(out.WinFunc, 4);
    // Loaded as 2. The handler for IDC_PEAK_HOLD moved the choice to IDC_2CH_SEPARATE, and that is
    // stored as 0.
    EXPECT_EQ(out.OverlayFlg, 0);
    EXPECT_EQ(out.HoldFlag, 0);

    // Default clears peak detection and averaging but leaves what they govern as it was.
    EXPECT_TRUE(t.c["IDC_PEAK_COUNT"].enabled);
    // Read before the command, since the test compares the enabling with its earlier state and not
    // with a fixed value.
    const bool averaging = t.c["IDC_AVERAGE_COUNT"].enabled;
    pages.detail.OnCommand("IDC_DEFAULT");
    EXPECT_EQ(t.c["IDC_PEAK_DETECT"].check, 0);
    EXPECT_TRUE(t.c["IDC_PEAK_COUNT"].enabled);
    EXPECT_EQ(t.c["IDC_AVERAGE_COUNT"].enabled, averaging);
    // The hold controls do follow Default, unlike the peak count: the hold time was disabled by
    // the steps above and is enabled again here.
    EXPECT_TRUE(t.c["IDC_HOLD_TIME"].enabled);
    EXPECT_EQ(t.c["IDC_HOLD_TIME"].text, "10");
    EXPECT_EQ(t.c["IDC_ZERO"].selection, 0);
}

TEST_F(SettingsPagesTest, CaptureTimeWrittenIntoTheWaveformPageAndReadByIt)
{
    // The capture-time page writes its own value whether or not the waveform page was shown.
    pages.Load(record);
    TableControls& m = pages.Show(pages.meas);
    ChooseCapture(pages, m, 8);
    SheetSettings out;
    pages.Store(out);
    // The two pages have different figures for capture index 8. The capture page writes 2972 and
    // the waveform page, once shown, uses 2970, so the expectations here and below must not be
    // made equal.
    EXPECT_EQ(out.WaveRange, 2972.0);
    EXPECT_EQ(out.BufferFlag, 8);

    // Shown now, the waveform page takes its own value for that index.
    TableControls& w = pages.Show(pages.wave);
    EXPECT_EQ(w.c["IDC_CAPTURE_TIME"].text, "2970 msec");
    EXPECT_EQ(w.c["IDC_WIDTH"].text, "2970");

    // A narrower capture time clamps the width the next time the tab is shown...
    EXPECT_TRUE(pages.Leave(pages.wave));
    // m still refers to the capture page's table although another page was shown in between, so
    // the choice can be changed without showing that page again.
    ChooseCapture(pages, m, 2);
    pages.Show(pages.wave);
    // Index 2 allows 46, so the 2970 held from before is cut down when the page is shown.
    EXPECT_EQ(w.c["IDC_WIDTH"].text, "46");
    // ... and a wider width typed in is refused while it does not follow the capture time.
    w.c["IDC_WIDTH"].text = "100";
    testsupport::MessageCapture messages;
    EXPECT_FALSE(pages.Leave(pages.wave));
    // Looked up by its ID in the string table, so rewording that message does not break the test.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{platform::LoadString(41470)});
    EXPECT_EQ(w.focus, "IDC_WIDTH");
    w.c["IDC_MATCH"].check = 1;
    // Following the capture time replaces the refused 100 with 46 and disables the edit. Leave
    // then accepts the page, with no further correction by the user.
    pages.wave.OnCommand("IDC_MATCH");
    EXPECT_EQ(w.c["IDC_WIDTH"].text, "46");
    EXPECT_FALSE(w.c["IDC_WIDTH"].enabled);
    EXPECT_TRUE(pages.Leave(pages.wave));
}

TEST_F(SettingsPagesTest, WaveformDefaultFollowsTheCaptureTime)
{
    record.BufferFlag = 3;
    pages.Load(record);
    TableControls& w = pages.Show(pages.wave);
    // Checked first so that the disabled state expected at the end is known to come from Default.
    EXPECT_TRUE(w.c["IDC_LOWER"].enabled);
    pages.wave.OnCommand("IDC_DEFAULT");
    SheetSettings out;
    // Leave passes the control values to the page before GetSettings reads them. ASSERT stops the
    // test on a refusal, because the expectations below would then be meaningless.
    ASSERT_TRUE(pages.Leave(pages.wave));
    pages.wave.GetSettings(out);
    EXPECT_EQ(out.WaveFitFlg, 1);
    EXPECT_EQ(out.WaveAutoScaleFlg, 1);
    // The width Default takes for capture index 3, the value set in BufferFlag at the start.
    EXPECT_EQ(out.WaveRange, 93.0);
    EXPECT_EQ(out.Wave16Min2, -100);
    EXPECT_EQ(out.Wave16Max2, 100);
    EXPECT_EQ(out.n2ChMethod, 0);
    EXPECT_EQ(out.WaveLinear, 0);
    // Automatic scale switches off the level limits, and following the capture time switches off
    // the width.
    EXPECT_FALSE(w.c["IDC_LOWER"].enabled);
    EXPECT_FALSE(w.c["IDC_WIDTH"].enabled);
}

TEST_F(SettingsPagesTest, CaptureChoicesFollowTheSpeedAndTheLock)
{
    struct Case {
        int speed, lock;
        // Indices whose radio must be disabled. Speed 4 leaves 2, 3 and 4 selectable, speed 10
        // leaves 0 to 5, and 201 leaves them all. The lock disables all eleven whatever the speed.
        std::vector<int> disabled;
    } cases[] = {
        {4, 0, {0, 1, 5, 6, 7, 8, 9, 10}},
        {10, 0, {6, 7, 8, 9, 10}},
        {201, 0, {}},
        {201, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& c : cases) {
        PageCores pages;
        // Index 0 is chosen in each case, so with speed 4 and with the lock the chosen radio is
        // itself a disabled one.
        record.BufferFlag = 0;
        pages.Load(record);
        // Speed and lock are set on the page directly. They have to be in place before Show, which
        // works out the enabling.
        pages.meas.m_FFTSpeed = c.speed;
        pages.meas.m_BusyLock = c.lock;
        TableControls& t = pages.Show(pages.meas);
        for (int i = 0; i < 11; ++i) {
            bool off = std::find(c.disabled.begin(), c.disabled.end(), i) != c.disabled.end();
            EXPECT_EQ(t.c[kCaptureRadios[i]].enabled, !off) << "speed " << c.speed << " index " << i;
        }
        EXPECT_EQ(t.c["IDC_LOCK_TEXT"].text, c.lock ? "再生、録音、モニター中は選択できません。" : "");
        EXPECT_EQ(t.c["IDC_CAPTURE_0"].check, 1) << "a disabled choice stays chosen";
        EXPECT_TRUE(pages.Leave(pages.meas));
        SheetSettings out;
        pages.meas.GetSettings(out);
        // Disabling a radio does not change the setting behind it: the choice is still stored.
        EXPECT_EQ(out.BufferFlag, 0);
    }
}

TEST_F(SettingsPagesTest, WaveletLevelsAndRangesAreStoredInOrder)
{
    pages.Load(record);
    TableControls& t = pages.Show(pages.wavelet);
    EXPECT_TRUE(t.c["IDC_ORIG_MIN"].enabled);
    EXPECT_FALSE(t.c["IDC_COMMON_SCALE"].enabled);
    // Both pairs are typed in reverse and accepted. They are only put in order on the way out, so
    // 12 and 3 are stored as 3 and 12.
    t.c["IDC_LEVEL_FROM"].text = "12";
    t.c["IDC_LEVEL_TO"].text = "3";
    t.c["IDC_ORIG_MIN"].text = "50";
    t.c["IDC_ORIG_MAX"].text = "-50";
    t.c["IDC_WAVELET_MIN"].text = "7";
    t.c["IDC_WAVELET_MAX"].text = "7";
    t.c["IDC_WAVELET"].selection = 16;
    pages.wavelet.OnSelChange("IDC_WAVELET");
    ASSERT_TRUE(pages.Leave(pages.wavelet));
    SheetSettings out;
    pages.wavelet.GetSettings(out);
    EXPECT_EQ(out.StartLevel, 3);
    EXPECT_EQ(out.EndLevel, 12);
    EXPECT_EQ(out.dTotalMin, -50.0);
    EXPECT_EQ(out.dTotalMax, 50.0);
    // Equal ends stay equal here. The spectrum page would widen 7 and 7 to 6 and 8, but this page
    // only orders its ranges.
    EXPECT_EQ(out.dWaveletMin, 7.0);
    EXPECT_EQ(out.dWaveletMax, 7.0);
    EXPECT_EQ(out.Wavelet, 16);

    // Default turns the automatic scale on but leaves the fixed ranges' enabling as it was.
    const bool fixed = t.c["IDC_ORIG_MIN"].enabled, common = t.c["IDC_COMMON_SCALE"].enabled;
    pages.wavelet.OnCommand("IDC_DEFAULT");
    EXPECT_EQ(t.c["IDC_AUTO_SCALE"].check, 1);
    EXPECT_EQ(t.c["IDC_WAVELET_MIN"].text, "-100");
    EXPECT_EQ(t.c["IDC_ORIG_MIN"].enabled, fixed);
    EXPECT_EQ(t.c["IDC_FIXED_GROUP"].enabled, fixed);
    EXPECT_EQ(t.c["IDC_COMMON_SCALE"].enabled, common);
    EXPECT_EQ(t.c["IDC_WAVELET"].selection, 0);
}

namespace {
// These are std::initializer_list objects, which do not own their elements. At namespace scope the
// arrays behind them last for the whole run.
const auto kRates = {"IDC_RATE_11K", "IDC_RATE_22K", "IDC_RATE_44K", "IDC_RATE_48K", "IDC_RATE_96K", "IDC_RATE_192K"};
const auto kBits = {"IDC_BIT_8", "IDC_BIT_16", "IDC_BIT_24"};
const auto kChannels = {"IDC_MONO", "IDC_STEREO"};
} // namespace

TEST_F(SettingsPagesTest, RecordingPageShowsWhatTheFormatNeeds)
{
    struct Case {
        int preset;
        const char *rate, *bits, *channels;
        // Free bytes on the disk, of which 65536 are held back. In the first case 176400 * 3600
        // bytes remain, which is 605.6 Mbytes and exactly one hour at 176400 bytes per second.
        // With 65536 free, nothing remains.
        uint64_t free;
        // A Kbyte is 1024 bytes here: 176400 / 1024 gives 172.3. Preset 3 uses the radios, so
        // 192000 Hz * 3 bytes * 2 channels is 1152000 bytes per second, or 1125.0.
        const char *rateText, *freeText, *timeText;
    } cases[] = {
        // A preset's format counts for the texts; the radios keep the user-defined one.
        {2, "IDC_RATE_11K", "IDC_BIT_8", "IDC_MONO", 176400ull * 3600 + 65536, "消費容量 : 172.3 Kbytes/sec",
         "残り容量 : 605.6 Mbytes", "録音可能時間 1h0m0s"},
        {3, "IDC_RATE_192K", "IDC_BIT_24", "IDC_STEREO", 65536, "消費容量 : 1125.0 Kbytes/sec", "残り容量 : 0.0 Mbytes",
         "録音可能時間 0h0m0s"},
        // Less free than the reserve: nothing left, never a negative time.
        {0, "IDC_RATE_48K", "IDC_BIT_16", "IDC_STEREO", 1000, "消費容量 : 10.8 Kbytes/sec", "残り容量 : 0.0 Mbytes",
         "録音可能時間 0h0m0s"},
        // Hours beyond a 32-bit count.
        {0, "IDC_RATE_48K", "IDC_BIT_16", "IDC_STEREO", 100000000000000000ull, "消費容量 : 10.8 Kbytes/sec",
         "残り容量 : 95367431640.6 Mbytes", "録音可能時間 2519526329h2m55s"},
    };
    for (const auto& c : cases) {
        PageCores pages;
        record.TempFileName = dir.File("none.wav");
        // Replaces the disk query, so that the texts depend on the case and not on the machine
        // running the test.
        pages.rec.m_FreeBytes = [free = c.free](const std::string&) { return std::optional<uint64_t>(free); };
        pages.Load(record);
        TableControls& t = pages.Show(pages.rec);
        t.c["IDC_PRESET"].selection = c.preset;
        pages.rec.OnSelChange("IDC_PRESET");
        t.Choose(kRates, c.rate);
        t.Choose(kBits, c.bits);
        t.Choose(kChannels, c.channels);
        // One command after all three groups are set is enough, since the handler reads every
        // group when it works out the texts.
        pages.rec.OnCommand(c.rate);
        EXPECT_EQ(t.c["IDC_RATE_TEXT"].text, c.rateText) << c.preset << " " << c.rate;
        EXPECT_EQ(t.c["IDC_FREE_TEXT"].text, c.freeText) << c.free;
        EXPECT_EQ(t.c["IDC_TIME_TEXT"].text, c.timeText) << c.free;
        EXPECT_EQ(t.c["IDC_FILE_TEXT"].text, "ﾃﾝﾎﾟﾗﾘｰ･ﾌｧｲﾙ : " + dir.File("none.wav"));
        // The format radios can be used only with preset 3, the user-defined format.
        EXPECT_EQ(t.c["IDC_RATE_11K"].enabled, c.preset == 3);
    }
}

TEST_F(SettingsPagesTest, RecordingFormatStoredFromTheRadios)
{
    // CD preset with the radios on 8-bit mono 11025 Hz stores those radios.
    pages.Load(record);
    TableControls& t = pages.Show(pages.rec);
    t.c["IDC_PRESET"].selection = 2;
    pages.rec.OnSelChange("IDC_PRESET");
    t.Choose(kRates, "IDC_RATE_11K");
    t.Choose(kBits, "IDC_BIT_8");
    t.Choose(kChannels, "IDC_MONO");
    ASSERT_TRUE(pages.Leave(pages.rec));
    SheetSettings out;
    pages.rec.GetSettings(out);
    EXPECT_EQ(out.RecParamDef, 2);
    EXPECT_EQ(out.Sampling, 11025);
    EXPECT_EQ(out.Bit, 8);
    EXPECT_EQ(out.Channel, 1);

    // A stored format the radios cannot show stays, also through the page, until a radio of its
    // group is picked.
    PageCores other;
    // Neither 32000 Hz nor 12 bits has a radio on the page, so showing the page cannot express
    // them in the controls.
    record.Sampling = 32000;
    record.Bit = 12;
    other.Load(record);
    TableControls& u = other.Show(other.rec);
    ASSERT_TRUE(other.Leave(other.rec));
    other.rec.GetSettings(out);
    EXPECT_EQ(out.Sampling, 32000);
    EXPECT_EQ(out.Bit, 12);
    u.Choose(kBits, "IDC_BIT_16");
    other.rec.OnCommand("IDC_BIT_16");
    ASSERT_TRUE(other.Leave(other.rec));
    other.rec.GetSettings(out);
    // Each group is kept separately: picking a bit depth replaces the 12 but leaves the rate of
    // 32000 alone.
    EXPECT_EQ(out.Sampling, 32000);
    EXPECT_EQ(out.Bit, 16);
}

TEST_F(SettingsPagesTest, RecordingPageLockedWhileSoundRuns)
{
    // Exactly one of the two flags is set in each pass, so the lock is tested for recording and
    // for monitoring separately.
    for (int recording : {0, 1}) {
        PageCores pages;
        record.RecordingFlg = recording;
        record.MonitoringFlg = !recording;
        pages.Load(record);
        // The lock is a member of the page and not part of the record. Like the capture page's
        // lock, it is set before Show.
        pages.rec.m_BusyLock = 1;
        TableControls& t = pages.Show(pages.rec);
        for (const char* id : {"IDC_PRESET", "IDC_PRESET_LABEL", "IDC_RATE_GROUP", "IDC_RATE_48K", "IDC_BIT_16", "IDC_MONO",
                               "IDC_RATE_TEXT", "IDC_FILE_TEXT"})
            EXPECT_FALSE(t.c[id].enabled) << id;
        for (const char* id : {"IDC_AUTO_STOP", "IDC_LEVEL", "IDC_SECONDS"})
            EXPECT_TRUE(t.c[id].enabled) << id;
        EXPECT_TRUE(t.c["IDC_TEMP_FILE"].enabled) << "the next recording's file may be chosen meanwhile";
    }
}

TEST_F(SettingsPagesTest, RecordingFileAndAutoStop)
{
    pages.Load(record);
    std::string asked;
    // Stands in for the file dialog. path goes in as the current name and comes back as the chosen
    // one; returning 1 accepts it.
    pages.rec.m_PromptFileName = [&](std::string& path) {
        asked = path;
        path = dir.File("new.wav");
        return 1;
    };
    TableControls& t = pages.Show(pages.rec);
    pages.rec.OnCommand("IDC_TEMP_FILE");
    EXPECT_EQ(asked, dir.File("temp.wav"));
    EXPECT_EQ(t.c["IDC_FILE_TEXT"].text, "ﾃﾝﾎﾟﾗﾘｰ･ﾌｧｲﾙ : " + dir.File("new.wav"));
    // The check is cleared first because the handler takes the state of the box as it finds it.
    t.c["IDC_AUTO_STOP"].check = 0;
    pages.rec.OnCommand("IDC_AUTO_STOP");
    for (const char* id : {"IDC_LEVEL", "IDC_LEVEL_LABEL", "IDC_SECONDS", "IDC_SECONDS_LABEL"})
        EXPECT_FALSE(t.c[id].enabled) << id;
    ASSERT_TRUE(pages.Leave(pages.rec));
    SheetSettings out;
    pages.rec.GetSettings(out);
    EXPECT_EQ(out.TempFileName, dir.File("new.wav"));
    EXPECT_EQ(out.AutoEnd, 0);
}

TEST_F(SettingsPagesTest, CustomColoursGoThroughTheChooserAndStay)
{
    auto& profile = platform::Profile::Instance();
    pages.Load(record);
    TableControls& t = pages.Show(pages.color);
    std::vector<COLORREF> seen;
    bool answer = true;
    // Stands in for the colour dialog. It writes a new colour and new custom colours even when it
    // returns false, so the page must ignore both after a cancel. answer is captured by reference,
    // so assigning it later changes the next reply.
    pages.color.m_ChooseColor = [&](COLORREF& color, COLORREF (&custom)[16]) {
        seen.assign(custom, custom + 16);
        EXPECT_EQ(color, 0x00FF00u) << "the chooser starts on the swatch's colour";
        // Gives 16 distinct colours. The last is 0x010203 * 16 = 0x102030, so no byte overflows
        // into its neighbour.
        for (int i = 0; i < 16; ++i)
            custom[i] = 0x010203u * (i + 1);
        color = 0x123456;
        return answer;
    };
    // Cancelled: nothing changes, not even the custom colours.
    answer = false;
    pages.color.OnCommand("IDC_GRAPH1_COLOR");
    EXPECT_EQ(seen, std::vector<COLORREF>(16, 0xFFFFFF)) << "no section yet: all white";
    // Getting the default back shows that the cancelled call wrote nothing to the profile.
    EXPECT_EQ(profile.GetString("USER_COLOR", "custom00", "absent"), "absent");
    EXPECT_EQ(pages.color.m_Graph1Color, 0x00FF00u);

    answer = true;
    pages.color.OnCommand("IDC_GRAPH1_COLOR");
    EXPECT_EQ(pages.color.m_Graph1Color, 0x123456u);
    // Counts over both calls, so the cancelled one did not redraw the swatch.
    EXPECT_EQ(t.c["IDC_GRAPH1_COLOR"].redraws, 1);
    for (int i = 0; i < 16; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "custom%02d", i);
        // The colours are in the profile as soon as the chooser is accepted; neither Leave nor
        // Store has been called at this point.
        EXPECT_EQ(profile.GetInt("USER_COLOR", key, -1), static_cast<int>(0x010203u * (i + 1))) << key;
    }
    COLORREF loaded[16];
    // A static function that reads the profile, so the colours are available without the page that
    // saved them.
    ColorSetPageCore::LoadCustomColors(loaded);
    EXPECT_EQ(loaded[15], 0x010203u * 16);

    // The sheet cancelled afterwards: the graph keeps its colour, the custom colours stay.
    SheetSettings out;
    pages.color.GetSettings(out);
    EXPECT_EQ(out.SpecColor0, 0x123456u);
    // Only the first graph's colour went through the chooser; the peak colour must still be the
    // loaded one.
    EXPECT_EQ(out.PeakColor, record.PeakColor);
}
