#include <clocale>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/profile/Profile.h"
#include "support/TempDir.h"

using platform::Profile;

TEST(Profile, ValuesSurviveAReloadExactly)
{
    testsupport::TempDir dir;
    Profile& p = Profile::Instance();
    p.SetFile(dir.File("sub/Pexamon Ver.8.3.ini"));
    EXPECT_EQ(p.GetInt("Param", "Missing", -7), -7);
    EXPECT_TRUE(p.WriteInt("Param", "Sampling", 44100));
    EXPECT_TRUE(p.WriteString("MemFont", "FaceName", "ＭＳ ゴシック"));
    EXPECT_TRUE(p.WriteString("FileInit", "Path", "/home/u/a b\\c\nd=e"));
    EXPECT_TRUE(p.WriteString("Param", "Blank", ""));
    p.SetFile(dir.File("sub/Pexamon Ver.8.3.ini"));   // reread from disk
    EXPECT_EQ(p.GetInt("Param", "Sampling", 0), 44100);
    EXPECT_EQ(p.GetString("MemFont", "FaceName", ""), "ＭＳ ゴシック");
    EXPECT_EQ(p.GetString("FileInit", "Path", ""), "/home/u/a b\\c\nd=e");
    EXPECT_EQ(p.GetString("Param", "Blank", "x"), "");
    p.WriteString("Param", "Junk", "abc");
    EXPECT_EQ(p.GetInt("Param", "Junk", 5), 0);
    p.SetFile("");
}

TEST(Profile, DoublesUseTheCLocaleWhateverTheUserLocale)
{
    const char* names[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
    for (const char* name : names) {
        if (!std::setlocale(LC_NUMERIC, name))
            continue;
        EXPECT_EQ(Profile::FormatDouble("%lf", 1.5), "1.500000") << name;
        EXPECT_EQ(Profile::FormatDouble("%5.3f", 0.25), "0.250") << name;
        EXPECT_DOUBLE_EQ(Profile::ParseDouble("1.500000"), 1.5) << name;
        EXPECT_DOUBLE_EQ(Profile::ParseDouble("nonsense"), 0.0) << name;
    }
    std::setlocale(LC_NUMERIC, "C");
}
