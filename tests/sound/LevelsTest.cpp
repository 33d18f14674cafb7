/*
 * Checks the conversion of linear values to decibels, the storing of its reference, and the tables
 * of octave, third-octave and twelfth-octave bands. LinearToDb depends on the global DbReference,
 * which LoadDbConst fills from the profile, so the tests that change it set it back to 1 at the
 * end. The band makers fill arrays of centres and edges and return the number of bands, which is
 * then checked for gaps, order and selected values.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "platform/profile/Profile.h"
#include "sound/Levels.h"
#include "sound/OctaveBands.h"
#include "support/TempDir.h"

TEST(Levels, DecibelsAgainstTheStoredReference)
{
    DbReference = 1.0;
    // The size of x is divided by the reference, and a negative x turns the sign of the result:
    // -400 at 8 bits is 400 / 4 = 100, or 40 dB, given as -40. Zero has no logarithm and yields
    // -160.
    struct Case {
        double reference, x;
        int bits;
        double db;
    } cases[] = {
        {1.0, 1.0, 16, 0.0}, {1.0, 0.001, 16, -60.0}, {1.0, -10.0, 16, -20.0}, {1.0, 0.0, 16, -160.0},
        {0.0, 10.0, 16, 20.0},   // a reference of 0 counts as 1
        {0.5, 1.0, 16, 6.0206},
        {0.5, 4.0, 8, 0.0},      // 8-bit values use the fixed reference 4
        {1.0, -400.0, 8, -40.0},
    };
    for (const auto& c : cases) {
        DbReference = c.reference;
        EXPECT_NEAR(LinearToDb(c.x, c.bits), c.db, 1e-4) << c.reference << " " << c.x << " " << c.bits;
    }
    DbReference = 1.0;
}

TEST(Levels, TheReferenceIsStoredAsTextAndReadBack)
{
    testsupport::TempDir dir;
    auto& profile = platform::Profile::Instance();
    profile.SetFile(dir.File("p.ini"));
    // 7 is a marker that neither the default nor the stored value equals, so a load that left the
    // variable alone would show.
    DbReference = 7.0;
    LoadDbConst();
    EXPECT_EQ(DbReference.load(), 1.0) << "absent key";
    SaveDbConst(0.000002);
    EXPECT_EQ(profile.GetString("Param", "DBConst4", ""), "0.000002");
    DbReference = 7.0;
    LoadDbConst();
    EXPECT_EQ(DbReference.load(), 0.000002);
    profile.WriteString("Param", "DBConst4", "0.000000");
    LoadDbConst();
    EXPECT_NEAR(LinearToDb(1.0, 16), 0.0, 1e-12) << "a stored 0 behaves as 1";
    profile.SetFile("");
    DbReference = 1.0;
}

namespace {

// Sized for the finest division, so one type serves all three; only the first n entries are
// filled.
struct Table {
    double centre[kTwelfthOctaveBandRoom], lower[kTwelfthOctaveBandRoom], upper[kTwelfthOctaveBandRoom];
    int n;
};

void ExpectContiguous(const Table& t)
{
    for (int i = 0; i + 1 < t.n; ++i) {
        // Exact equality is meant: a frequency between two neighbouring bands must belong to one
        // of them.
        EXPECT_EQ(t.lower[i + 1], t.upper[i]) << i;
        EXPECT_LT(t.centre[i], t.centre[i + 1]) << i;
        EXPECT_LT(t.lower[i], t.centre[i]) << i;
        EXPECT_GT(t.upper[i], t.centre[i]) << i;
    }
}

} // namespace

TEST(OctaveBands, TablesHaveTheirBandsAndEdges)
{
    Table oct{}, third{}, twelfth{};
    oct.n = MakeOctaveBands(oct.centre, oct.lower, oct.upper);
    third.n = MakeThirdOctaveBands(third.centre, third.lower, third.upper);
    twelfth.n = MakeTwelfthOctaveBands(twelfth.centre, twelfth.lower, twelfth.upper);
    ASSERT_EQ(oct.n, 19);
    ASSERT_EQ(third.n, 55);
    ASSERT_EQ(twelfth.n, 214);
    for (const Table* t : {&oct, &third, &twelfth})
        ExpectContiguous(*t);

    // An upper edge is the centre times half a band's ratio, and the next band starts there. So
    // the octave band at 31.5 Hz begins at 16 * 1.41421 = 22.627, not at 31.5 / 1.41421 = 22.274.
    struct Row {
        const Table* t;
        int band;
        double centre, lower, upper;
    } rows[] = {
        {&oct, 0, 0.125, 0.0883883, 0.1767767},
        {&oct, 8, 31.5, 22.627417, 44.5477272},
        {&oct, 17, 16000, 11313.708499, 22627.416998},
        {&oct, 18, 31000, 22627.416998, 43840.620434},
        {&third, 0, 0.1, 0.0890899, 0.1122462},
        {&third, 13, 2.0, 1.7959393, 2.2449241},   // the lower edge is 1.6 Hz x r
        {&third, 54, 25000, 22449.2409662, 28061.5512077},
        {&twelfth, 0, 0.1, 0.0971532, 0.1029302},
        {&twelfth, 4, 0.125, 0.1224054, 0.1286628},
        {&twelfth, 213, 23784.1423001, 23107.0539374, 24481.0708661},
    };
    for (const Row& r : rows) {
        // The tolerance grows with the centre, since the bands run from a tenth of a hertz to tens
        // of kilohertz.
        EXPECT_NEAR(r.t->centre[r.band], r.centre, 1e-6 * r.centre) << r.band;
        EXPECT_NEAR(r.t->lower[r.band], r.lower, 1e-6 * r.centre) << r.band;
        EXPECT_NEAR(r.t->upper[r.band], r.upper, 1e-6 * r.centre) << r.band;
    }
    EXPECT_EQ(third.centre[13], 2.0);

    // Three twelfths from 0.2 Hz (12..14) and from 2 Hz (51..53), four from every other third.
    const double q = std::pow(2.0, 1.0 / 12.0);
    EXPECT_EQ(twelfth.centre[12], 0.2);
    EXPECT_NEAR(twelfth.centre[14], 0.2 * q * q, 1e-12);
    EXPECT_EQ(twelfth.centre[15], 0.25);
    EXPECT_EQ(twelfth.centre[51], third.centre[13]);
    EXPECT_EQ(twelfth.centre[54], 2.5);
    // Walks both tables together: third 3 starts at band 12 and third 4 at 15, third 13 at 51 and
    // third 14 at 54. The 54 thirds give 54 * 4 - 2 = 214 bands, and the last third, 25000 Hz, has
    // none.
    for (int t = 0, band = 0; t < 54; ++t) {
        EXPECT_EQ(twelfth.centre[band], third.centre[t]) << t;
        band += (t == 3 || t == 13) ? 3 : 4;
    }
}
