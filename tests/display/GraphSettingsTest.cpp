// The graph object's stored settings: defaults, round trip, the stored texts, values kept in range.
#include <clocale>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "transforms/CFFTCalc.h"

#include "display/CDraw3DWave.h"
#include "platform/profile/Profile.h"
#include "sound/Levels.h"
#include "support/TempDir.h"

using platform::Profile;

namespace {

// Each test gets its own temporary directory, and the process-wide Profile is pointed at a file
// inside it before a CDraw3DWave is built. The object reads its settings while being constructed
// and writes them while being destroyed, so the tests control loading and saving purely through
// the scope of the object.
class GraphSettings : public ::testing::Test {
protected:
    void SetUp() override { Profile::Instance().SetFile(dir.File("Pexamon Ver.8.3.ini")); }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the shared profile is moved
        // off this test's file while its directory still exists.
        Profile::Instance().SetFile("");
        // The numeric locale belongs to the whole process. Without this reset, a test that
        // switched to a comma locale would change how numbers are formatted and parsed in the
        // tests after it.
        std::setlocale(LC_NUMERIC, "C");
    }
    std::string Text(const char* section, const char* key)
    {
        // The fallback text makes an absent key show up in a failed comparison as something other
        // than an empty stored value.
        return Profile::Instance().GetString(section, key, "<missing>");
    }
    testsupport::TempDir dir;
};

// One row ties a stored key to the field it fills. The pointer to member lets a single loop set or
// check the field on whichever object the test has built, through g.*s.member.
struct IntSetting {
    const char* section;
    const char* key;
    int CDraw3DWave::*member;
    int def;
    int other;   // a non-default value inside the allowed range
};

// Both the defaults test and the round trip walk this table. Every alternative differs from its
// default, so a setting that was not saved or not loaded is noticed. Alternatives must also
// survive loading unchanged: FreqLeftMin 100 stays below FreqLeftMax 8000 because reversed limits
// are swapped, and 3DSpecTime 51 lies just above the lower bound of 50.
const IntSetting kIntSettings[] = {
    {"Param", "FFTMemFlag", &CDraw3DWave::FFTMemFlag, 0, 3},
    {"Param", "YDSP2", &CDraw3DWave::YDSP2, 1, 0},
    {"Param", "FreqLeftMin", &CDraw3DWave::FreqLeftMin, 1, 100},
    {"Param", "FreqLeftMax", &CDraw3DWave::FreqLeftMax, 22050, 8000},
    {"Param", "FreqRightMin", &CDraw3DWave::FreqRightMin, 1, 200},
    {"Param", "FreqRightMax", &CDraw3DWave::FreqRightMax, 22050, 9000},
    {"Param", "ChannelMode", &CDraw3DWave::ChannelMode, 0, 2},
    {"Param", "AutoFlag", &CDraw3DWave::AutoFlag, 0, 1},
    {"Param", "Wave16Min2", &CDraw3DWave::Wave16Min2, -100, -50},
    {"Param", "Wave16Max2", &CDraw3DWave::Wave16Max2, 100, 60},
    {"Param", "Spector", &CDraw3DWave::Spector, 0, 2},
    {"Param", "WaveAutoScaleFlg", &CDraw3DWave::WaveAutoScaleFlg, 0, 1},
    {"Param", "WaveLinear", &CDraw3DWave::WaveLinear, 0, 1},
    {"Param", "2ChMethod", &CDraw3DWave::n2ChMethod, 0, 4},
    {"Param", "HoldFlag", &CDraw3DWave::HoldFlag, 1, 0},
    {"Param", "OverlayFlg", &CDraw3DWave::OverlayFlg, 0, 2},
    {"Param", "HoldAllFlag", &CDraw3DWave::HoldAllFlag, 0, 1},
    {"Param", "HoldTime", &CDraw3DWave::HoldTime, 10, 33},
    {"Param", "MaxRange", &CDraw3DWave::MaxRange, 93, 743},
    {"Param", "3DSpecTime", &CDraw3DWave::n3DSpecTime, 100, 51},
    {"Param", "3DFreqTime2", &CDraw3DWave::n3DFreqTime2, 100, 999},
    {"Param", "3DMapTime", &CDraw3DWave::n3DMapTime, 100, 500},
    {"Param", "3DOctTime", &CDraw3DWave::n3DOctTime, 100, 1000},
    {"Param", "3DColorFlag2", &CDraw3DWave::n3DColorFlag2, 0, 1},
    {"Param", "3DDirection", &CDraw3DWave::n3DDirection, 1, 0},
    {"FFTPara", "Zero", &CDraw3DWave::Zero, 0, 2},
    {"Param", "bPeakFindFlg", &CDraw3DWave::bPeakFindFlg, 0, 1},
    {"Param", "nNoOfPeak", &CDraw3DWave::nNoOfPeak, 4, 10},
    {"Param", "bAverage", &CDraw3DWave::bAverage, 0, 1},
    {"Param", "nNoOfAve", &CDraw3DWave::nNoOfAve, 4, 77},
    {"Param", "nColorStart", &CDraw3DWave::nColorStart, 1, 300},
    {"Param", "nColorEnd", &CDraw3DWave::nColorEnd, 22050, 4000},
    {"Param", "nOverlap", &CDraw3DWave::nOverlap, 50, 75},
    {"Param3", "SecFlg", &CDraw3DWave::SecFlg, 1, 0},
    {"Parameter", "AutoEnd", &CDraw3DWave::AutoEnd, 0, 1},
    {"Parameter", "AutoEndTime", &CDraw3DWave::AutoEndTime, 10, 25},
    {"Parameter", "AutoEndLevel", &CDraw3DWave::AutoEndLevel, -60, -45},
    {"DrawWavelet", "StartLevel", &CDraw3DWave::StartLevel, 1, 3},
    {"DrawWavelet", "EndLevel", &CDraw3DWave::EndLevel, 15, 9},
    {"DrawWavelet", "GraphMethod", &CDraw3DWave::GraphMethod, 1, 0},
    {"DrawWavelet", "Wavelet", &CDraw3DWave::Wavelet, 0, 11},
    {"DrawWavelet", "CommonScaleFlg", &CDraw3DWave::CommonScaleFlg, 0, 1},
    {"DrawWavelet", "bAutoWaveletScaleFlg", &CDraw3DWave::bAutoWaveletScaleFlg, 1, 0},
    {"FFTPara", "WinFunc", &CDraw3DWave::WinFunc, 0, 3},
};

struct ColorSetting {
    const char* key;
    COLORREF CDraw3DWave::*member;
    // A COLORREF holds blue, green and red from the high byte to the low one, so 0x0000FF is red
    // and 0x00FFFF is yellow.
    COLORREF def;
};

const ColorSetting kColors[] = {
    {"AppColor", &CDraw3DWave::AppColor, 0x808040},   {"FrameColor", &CDraw3DWave::FrameColor, 0xFFFFFF},
    {"BaseColor", &CDraw3DWave::BaseColor, 0x000000}, {"SpecColor0", &CDraw3DWave::SpecColor0, 0x00FF00},
    {"SpecColor1", &CDraw3DWave::SpecColor1, 0x0000FF}, {"PeakColor", &CDraw3DWave::PeakColor, 0x00FFFF},
};

struct DoubleSetting {
    const char* section;
    const char* key;
    double CDraw3DWave::*member;
    double def;
    double other;
    // The text carries the rounding of the stored format: section 3DWave keeps three decimals, the
    // other sections six. Thus 0.0625 becomes "0.062" and -1/3 becomes "-0.333333", so such a
    // value does not come back bit for bit.
    const char* otherText;   // as stored
};

const DoubleSetting kDoubles[] = {
    {"Param", "FFT16Min", &CDraw3DWave::FFT16Min, -100.0, -120.5, "-120.500000"},
    {"Param", "FFT16Max", &CDraw3DWave::FFT16Max, 0.0, 12.25, "12.250000"},
    {"Param", "FFT8Min2", &CDraw3DWave::FFT8Min2, 0.0, 0.125, "0.125000"},
    {"Param", "FFT8Max2", &CDraw3DWave::FFT8Max2, 1.0, 600.0, "600.000000"},
    {"DrawWavelet", "dTotalMax", &CDraw3DWave::dTotalMax, 100.0, 55.5, "55.500000"},
    {"DrawWavelet", "dTotalMin", &CDraw3DWave::dTotalMin, -100.0, -44.0, "-44.000000"},
    {"DrawWavelet", "dWaveletMax", &CDraw3DWave::dWaveletMax, 1000.0, 800.0, "800.000000"},
    {"DrawWavelet", "dWaveletMin", &CDraw3DWave::dWaveletMin, -1000.0, -1.0 / 3.0, "-0.333333"},
    {"3DWave", "dXFPar", &CDraw3DWave::dXFPar, 0.262, 0.5, "0.500"},
    {"3DWave", "dYFPar", &CDraw3DWave::dYFPar, 0.134, 0.0625, "0.062"},
};

} // namespace

TEST_F(GraphSettings, AnEmptyProfileGivesTheDefaults)
{
    // A value other than the expected 1.0 is planted in this global first, so the check further
    // down passes only if constructing the object really resets it.
    DbReference = 3.0;
    auto g = std::make_unique<CDraw3DWave>();
    for (const IntSetting& s : kIntSettings)
        EXPECT_EQ((*g).*s.member, s.def) << s.key;
    for (const ColorSetting& s : kColors)
        EXPECT_EQ((*g).*s.member, s.def) << s.key;
    for (const DoubleSetting& s : kDoubles)
        EXPECT_DOUBLE_EQ((*g).*s.member, s.def) << s.key;
    EXPECT_EQ(g->WaveFitFlg, 1);
    // The shown width is not in the tables because it follows MaxRange, whose default is 93.
    EXPECT_DOUBLE_EQ(g->WaveRange, 93.0);
    EXPECT_EQ(DbReference.load(), 1.0) << "the loader reloads the dB reference";
    EXPECT_EQ(platform::FaceNameUtf8(g->ScaleFont.LogFont), "ＭＳ ゴシック");
    EXPECT_EQ(g->ScaleFont.LogFont.lfHeight, -16);
    EXPECT_EQ(g->ScaleFont.TextColor, 0xFFFFFFu);
    // The bin ranges of the initial format, 44100 Hz and 8192 bins.
    EXPECT_EQ(g->IndexStart[0], 0);
    // The default limits of 1 and 22050 Hz span everything up to half of the 44100 Hz rate, so the
    // range reaches the last of the 8192 bins, index 8191.
    EXPECT_EQ(g->IndexEnd[0], 8191);
    EXPECT_EQ(g->DataFormat.nSamplesPerSec, 44100u);
    EXPECT_EQ(g->DataFormat.nChannels, 2);
    // Two channels of two bytes each make a frame of 4 bytes.
    EXPECT_EQ(g->DataFormat.nBlockAlign, 4);
    EXPECT_EQ(g->OctaveBands.Count, 19);
    EXPECT_EQ(g->ThirdOctaveBands.Count, 55);
    EXPECT_EQ(g->TwelfthOctaveBands.Count, 214);
}

TEST_F(GraphSettings, EverySettingSurvivesARoundTrip)
{
    {
        // The inner scope matters: the changed values reach the profile when this object is
        // destroyed at the closing brace, before the second object is built and loads them.
        CDraw3DWave g;
        for (const IntSetting& s : kIntSettings)
            g.*s.member = s.other;
        // Flipping bits with a nonzero constant gives a colour sure to differ from the default and
        // still within 24 bits, for example 0x00FF00 becomes 0x12CB56.
        for (const ColorSetting& s : kColors)
            g.*s.member = s.def ^ 0x123456;
        for (const DoubleSetting& s : kDoubles)
            g.*s.member = s.other;
        g.ScaleFont.LogFont.lfHeight = -22;
        platform::SetFaceName(g.ScaleFont.LogFont, "Noto Sans CJK JP");
        g.ScaleFont.TextColor = 0x00ABCDEF;
    }
    Profile::Instance().SetFile(dir.File("Pexamon Ver.8.3.ini"));   // read back from the file
    CDraw3DWave g;
    for (const IntSetting& s : kIntSettings)
        EXPECT_EQ(g.*s.member, s.other) << s.key;
    for (const ColorSetting& s : kColors)
        EXPECT_EQ(g.*s.member, s.def ^ 0x123456) << s.key;
    // Values are compared as formatted texts, not as doubles, since storing has already rounded
    // them. The format has to match the one the section is saved with.
    for (const DoubleSetting& s : kDoubles)
        EXPECT_EQ(Profile::FormatDouble(std::string(s.section) == "3DWave" ? "%5.3f" : "%lf", g.*s.member),
                  s.otherText) << s.key;
    EXPECT_EQ(g.ScaleFont.LogFont.lfHeight, -22);
    EXPECT_EQ(platform::FaceNameUtf8(g.ScaleFont.LogFont), "Noto Sans CJK JP");
    EXPECT_EQ(g.ScaleFont.TextColor, 0x00ABCDEFu);
    EXPECT_EQ(g.WaveFitFlg, 1);
    // WaveRange was not set on the first object; 743 is the alternative MaxRange from the table.
    EXPECT_DOUBLE_EQ(g.WaveRange, 743.0) << "the shown width starts as the whole window";
}

TEST_F(GraphSettings, StoredTextsAreExactAlsoUnderACommaLocale)
{
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // setlocale returns null when the locale is not installed, and that pass is then skipped,
        // leaving the "C" pass to stand alone.
        if (!std::setlocale(LC_NUMERIC, locale))
            continue;
        {
            CDraw3DWave g;
            for (const DoubleSetting& s : kDoubles)
                g.*s.member = s.other;
        }
        for (const DoubleSetting& s : kDoubles)
            EXPECT_EQ(Text(s.section, s.key), s.otherText) << s.key << " under " << locale;
        // Colours are stored as decimal integers: 0x00FF00 is 255 * 256 = 65280. They are still
        // the defaults here, as this test changes only the doubles.
        EXPECT_EQ(Text("Param3", "SpecColor0"), "65280");
        EXPECT_EQ(Text("Param3", "SpecColor1"), "255");
        EXPECT_EQ(Text("MemFont", "FaceName"), "ＭＳ ゴシック");

        // And they read back as the numbers they are.
        Profile::Instance().WriteString("Param", "FFT16Min", "-120.5");
        // Built after the text was written, so it loads "-120.5" under the current locale. A
        // parser that expected a decimal comma would stop at the point and give -120.
        CDraw3DWave g;
        EXPECT_DOUBLE_EQ(g.FFT16Min, -120.5) << locale;
        EXPECT_DOUBLE_EQ(g.dXFPar, 0.5) << locale;
    }
}

// Building and destroying one untouched object on an empty profile is enough to write the defaults
// out, so the file then holds the exact texts checked here.
TEST_F(GraphSettings, DefaultsAreStoredWithTheirFormats)
{
    { CDraw3DWave g; }
    EXPECT_EQ(Text("Param", "FFT16Min"), "-100.000000");
    EXPECT_EQ(Text("Param", "FFT8Max2"), "1.000000");
    EXPECT_EQ(Text("DrawWavelet", "dWaveletMin"), "-1000.000000");
    EXPECT_EQ(Text("3DWave", "dXFPar"), "0.262");
    EXPECT_EQ(Text("3DWave", "dYFPar"), "0.134");
    EXPECT_EQ(Text("Param3", "AppColor"), std::to_string(0x808040));
    EXPECT_EQ(Text("MemFont", "Height"), "-16");
}

TEST_F(GraphSettings, StoredValuesAreBroughtIntoRange)
{
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        int CDraw3DWave::*member;
        int expected;
    };
    // The first eight rows hold values outside a bounded setting, which move to the nearest bound:
    // EndLevel 99 becomes 15, and 3DMapTime -7 becomes 50.
    const Case cases[] = {
        {"DrawWavelet", "StartLevel", "0", &CDraw3DWave::StartLevel, 1},
        {"DrawWavelet", "EndLevel", "99", &CDraw3DWave::EndLevel, 15},
        {"Param", "3DSpecTime", "3", &CDraw3DWave::n3DSpecTime, 50},
        {"Param", "3DFreqTime2", "100000", &CDraw3DWave::n3DFreqTime2, 1000},
        {"Param", "3DMapTime", "-7", &CDraw3DWave::n3DMapTime, 50},
        {"Param", "3DOctTime", "2000000000", &CDraw3DWave::n3DOctTime, 1000},
        {"Param", "Spector", "9", &CDraw3DWave::Spector, 3},
        {"Param", "FFTMemFlag", "-3", &CDraw3DWave::FFTMemFlag, 0},
        // What selects nothing is kept as stored; its users give other values their own meaning.
        {"FFTPara", "Zero", "7", &CDraw3DWave::Zero, 7},
        {"Param", "nNoOfPeak", "50", &CDraw3DWave::nNoOfPeak, 50},
        {"Param", "nNoOfAve", "0", &CDraw3DWave::nNoOfAve, 0},
        {"Param", "nOverlap", "-20", &CDraw3DWave::nOverlap, -20},
        {"Param", "ChannelMode", "5", &CDraw3DWave::ChannelMode, 5},
        {"Param", "2ChMethod", "12", &CDraw3DWave::n2ChMethod, 12},
        {"Param", "OverlayFlg", "5", &CDraw3DWave::OverlayFlg, 5},
    };
    // All stored texts must be in place before the object is built, because the range checks take
    // effect during loading.
    for (const Case& c : cases)
        Profile::Instance().WriteString(c.section, c.key, c.stored);
    Profile::Instance().WriteString("Param", "FFT16Max", "inf");
    Profile::Instance().WriteString("DrawWavelet", "dTotalMin", "nan");
    // This is too large for a double and overflows to minus infinity, so it is handled like the
    // other two values that are not finite.
    Profile::Instance().WriteString("3DWave", "dXFPar", "-1e999");
    Profile::Instance().WriteString("Param", "FFT8Min2", "-0.5");
    // A finite negative limit is raised to 0 and does not fall back to the default, which for
    // FFT8Max2 would be 1.0.
    Profile::Instance().WriteString("Param", "FFT8Max2", "-3");
    // Both limits are valid alone but reversed as a pair. Loading exchanges them, giving 100 and
    // 5000.
    Profile::Instance().WriteInt("Param", "FreqLeftMin", 5000);
    Profile::Instance().WriteInt("Param", "FreqLeftMax", 100);
    {
        CDraw3DWave g;
        for (const Case& c : cases)
            EXPECT_EQ(g.*c.member, c.expected) << c.key << " stored as " << c.stored;
        EXPECT_EQ(CFFTCalc::PaddedLength(4096, g.Zero), 4096) << "any other padding mode pads nothing";
        EXPECT_EQ(g.FFT16Max, 0.0) << "a range limit that is no finite number takes its default";
        EXPECT_EQ(g.dTotalMin, -100.0);
        EXPECT_EQ(g.dXFPar, 0.262);
        EXPECT_EQ(g.FFT8Min2, 0.0);
        EXPECT_EQ(g.FFT8Max2, 0.0);
        EXPECT_EQ(g.FreqLeftMin, 100);
        EXPECT_EQ(g.FreqLeftMax, 5000);
        // The bin range is derived from the frequency limits, so this holds only if they were put
        // in order before the bins were worked out.
        EXPECT_LT(g.IndexStart[0], g.IndexEnd[0]);
    }
    // Read after the inner scope has closed, since the corrected limits are saved when the object
    // is destroyed.
    EXPECT_EQ(Text("Param", "FreqLeftMin"), "100") << "the swapped limits are written back";
    EXPECT_EQ(Text("Param", "FreqLeftMax"), "5000");
}
