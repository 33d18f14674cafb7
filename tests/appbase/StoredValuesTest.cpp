/*
 * Checks how doubles and fonts pass through the profile file, and how a stored font height is
 * scaled to a device. The fixture gives each profile test a file of its own and asks for a locale
 * that writes decimals with a comma, so number text that followed the locale would show up. The
 * tests write through the application's functions or put raw text into the profile, then compare
 * both the stored text and the values read back. The scaling test needs no profile and runs
 * without the fixture.
 */
#include <climits>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/gdi/CDC.h"
#include "platform/gdi/CFont.h"
#include "platform/gdi/CMetaFileDC.h"
#include "platform/profile/Profile.h"
#include "appbase/CPexamonAppBase.h"
#include "support/TempDir.h"

namespace {

// Points the profile at a fresh file under a comma-decimal locale for one test.
class StoredValues : public testing::Test {
protected:
    void SetUp() override
    {
        platform::Profile::Instance().SetFile(m_dir.File("Pexamon Ver.8.3.ini"));
        // setlocale returns null when the locale is not installed. The result is kept so that the
        // test of doubles can fail with a clear message instead of passing under the wrong locale.
        m_commaLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    void TearDown() override
    {
        // The locale belongs to the whole process; left in place, it would change number
        // formatting in tests that run later.
        std::setlocale(LC_ALL, "C");
        platform::Profile::Instance().SetFile("");
    }
    platform::Profile& Profile() { return platform::Profile::Instance(); }
    testsupport::TempDir m_dir;
    bool m_commaLocale = false;
};

} // namespace

TEST_F(StoredValues, DoublesAreSixDecimalsInTheCLocale)
{
    EXPECT_TRUE(m_commaLocale) << "de_DE.UTF-8 is made by scripts/setup.sh";
    // Nothing is stored under this key yet, so the caller's default comes back.
    EXPECT_EQ(CPexamonAppBase::GetProfileDouble("Param", "DBConst4", 1.25), 1.25);
    struct Case {
        double value;
        const char* text;
        // What reading gives after rounding to six decimals: 1e-7 is stored as 0.000000 and
        // returns as 0, and two thirds returns as 0.666667, not as the original double.
        double back;
    } cases[] = {{1.5, "1.500000", 1.5}, {-0.25, "-0.250000", -0.25}, {1e-7, "0.000000", 0.0},
                 {10000.0, "10000.000000", 10000.0}, {2.0 / 3.0, "0.666667", 0.666667}};
    for (const Case& c : cases) {
        ASSERT_TRUE(CPexamonAppBase::WriteProfileDouble("Param", "X", c.value));
        EXPECT_EQ(Profile().GetString("Param", "X", ""), c.text);
        // The default 99.0 equals none of the expected values, so a failed read cannot pass for a
        // good one.
        EXPECT_EQ(CPexamonAppBase::GetProfileDouble("Param", "X", 99.0), c.back) << c.text;
    }
    Profile().WriteString("Param", "X", "keine Zahl");
    // Text that does not start with a number reads as 0, not as the default; only a missing key or
    // a non-finite value gives 99.0.
    EXPECT_EQ(CPexamonAppBase::GetProfileDouble("Param", "X", 99.0), 0.0);
    Profile().WriteString("Param", "X", "2,5");   // what a comma locale would have written: read up to the comma
    EXPECT_EQ(CPexamonAppBase::GetProfileDouble("Param", "X", 99.0), 2.0);
    // Numbers that are no finite value give the caller's default.
    for (const char* text : {"nan", "-nan", "inf", "-infinity", "1e999"}) {
        // 1e999 is beyond the range of a double and parses as infinity, so it belongs with the
        // spelled-out cases.
        Profile().WriteString("Param", "X", text);
        EXPECT_EQ(CPexamonAppBase::GetProfileDouble("Param", "X", 99.0), 99.0) << text;
    }
}

TEST_F(StoredValues, AnEmptyProfileGivesTheDefaultGraphFont)
{
    FontSettings f;
    // Starts at black, so the white expected below can only come from the call.
    f.TextColor = 0;
    CPexamonAppBase::GetProfileFont(f, "MemFont");
    const LOGFONTW& lf = f.LogFont;
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, 128);
    EXPECT_EQ(lf.lfOutPrecision, 3);
    EXPECT_EQ(lf.lfClipPrecision, 2);
    EXPECT_EQ(lf.lfQuality, 1);
    EXPECT_EQ(lf.lfPitchAndFamily, 17);
    EXPECT_EQ(platform::FaceNameUtf8(lf), "ＭＳ ゴシック");
    EXPECT_EQ(f.TextColor, 0xFFFFFFu);
}

TEST_F(StoredValues, FontsRoundTripUnderTheirSection)
{
    // The values differ from the defaults checked in the test above, so a field that is not stored
    // or not read back shows as a difference.
    FontSettings in;
    LOGFONTW& lf = in.LogFont;
    lf.lfHeight = -23;
    lf.lfWidth = 7;
    lf.lfEscapement = 900;
    lf.lfOrientation = 450;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    lf.lfCharSet = 0;
    lf.lfOutPrecision = 4;
    lf.lfClipPrecision = 1;
    lf.lfQuality = 5;
    lf.lfPitchAndFamily = 34;
    platform::SetFaceName(lf, "Noto Sans CJK JP");
    in.TextColor = platform::RGB(1, 2, 3);
    ASSERT_TRUE(CPexamonAppBase::WriteProfileFont(in, "Font7"));
    EXPECT_EQ(Profile().GetInt("Font7", "Escapement", 0), 900);
    EXPECT_EQ(Profile().GetString("Font7", "FaceName", ""), "Noto Sans CJK JP");
    // Red sits in the lowest byte: 1 + 2 * 256 + 3 * 65536 is 0x030201.
    EXPECT_EQ(Profile().GetInt("Font7", "FontColor2", 0), 0x030201);

    platform::Profile::Instance().SetFile(m_dir.File("Pexamon Ver.8.3.ini"));   // from the disk
    FontSettings out;
    CPexamonAppBase::GetProfileFont(out, "Font7");
    // Compares the whole record byte for byte, including the part of the face name after its end,
    // so leftover characters there would fail too.
    EXPECT_EQ(std::memcmp(&out.LogFont, &in.LogFont, sizeof(LOGFONTW)), 0);
    EXPECT_EQ(out.TextColor, in.TextColor);
    FontSettings other;
    CPexamonAppBase::GetProfileFont(other, "MemFont");
    EXPECT_EQ(other.LogFont.lfHeight, -16) << "sections are separate";
}

TEST_F(StoredValues, StoredFontFieldsAreCutToWhatTheRecordHolds)
{
    Profile().WriteString("MemFont", "FaceName", "ゴシック体ゴシック体ゴシック体ゴシック体ゴシック体ゴシック体ゴシック体");   // 35 characters
    Profile().WriteInt("MemFont", "Italic", 0x101);
    Profile().WriteInt("MemFont", "CharSet", -1);
    FontSettings f;
    CPexamonAppBase::GetProfileFont(f, "MemFont");
    // Six repeats of the five characters and one more make 31, which leaves the last of the 32
    // places for the terminating zero.
    EXPECT_EQ(platform::FaceNameUtf8(f.LogFont), "ゴシック体ゴシック体ゴシック体ゴシック体ゴシック体ゴシック体ゴ");
    EXPECT_EQ(f.LogFont.lfFaceName[31], U'\0');
    // Only the low byte fits the field: 0x101 becomes 1, and -1 becomes 255.
    EXPECT_EQ(f.LogFont.lfItalic, 1);
    EXPECT_EQ(f.LogFont.lfCharSet, 255);
}

// Scales heights for a screen, a 600 dpi printer, a metafile and no device at all, then makes a
// font from each result.
TEST(ScaleLogFont, FitsAnyStoredHeightToTheDevice)
{
    platform::CDC screen, printer;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(printer.CreateCompatibleDC(nullptr));
    printer.SetDeviceDpi(600, 600);
    platform::CMetaFileDC picture;
    ASSERT_TRUE(picture.Create(100, 100));
    struct Case {
        int32_t stored;
        platform::CDC* dc;
        // On the printer 16 becomes 16 * 600 / 96 = 100, and the limit of 1000 becomes 6250. The
        // metafile doubles the height and makes it positive. The sign of the stored height does
        // not matter: 16 and -16 both give -16 on the screen. INT32_MIN is the delicate case, as
        // its negation does not fit in 32 bits.
        int32_t height;
    } cases[] = {
        {-16, &screen, -16},
        {-16, &printer, -100},
        {-16, &picture, 32},
        {16, &screen, -16},
        {-16, nullptr, -16},
        // Heights no font has are held to the largest label height, without overflow.
        {INT32_MAX, &printer, -6250},
        {INT32_MIN, &printer, -6250},
        {INT32_MIN, &picture, 2000},
        {INT32_MAX, &screen, -1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " on " << (c.dc ? static_cast<int>(c.dc->GetKind()) : -1));
        LOGFONTW in, out;
        in.lfHeight = c.stored;
        in.lfWeight = 700;
        EXPECT_EQ(CPexamonAppBase::ScaleLogFont(out, c.dc, in).lfHeight, c.height);
        // Scaling must carry the other fields over; the weight stands for them here.
        EXPECT_EQ(out.lfWeight, 700);
        // And a font can be made of the result.
        platform::CFont font;
        EXPECT_EQ(font.CreateFontIndirect(&out), 1);
    }
}
