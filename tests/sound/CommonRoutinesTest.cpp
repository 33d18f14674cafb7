/*
 * Exercises small routines of the sound code by fixed examples: splitting paths, reading the
 * millisecond clock, checking free disk space, drawing a line, asking for a file and formatting
 * text. The path tests run tables of expected results, while the others make their calls step by
 * step. No fixture is shared, so a test builds what it needs itself. The dialog test is the one
 * that swaps process-wide state, a presenter, and it puts the previous one back before its final
 * checks.
 */
#include <gtest/gtest.h>
#include <time.h>

#include "platform/ui/FileDialog.h"
#include "sound/Common.h"
#include "sound/DiskSpace.h"
#include "sound/DrawLine.h"
#include "sound/FileDialog.h"
#include "sound/Paths.h"
#include "platform/os/Timing.h"
#include "support/TempDir.h"

TEST(Paths, SplitAtTheLastSlashAndTheLastDot)
{
    // The rows pin the edge cases. The root folder keeps its slash, and a bare name has an empty
    // folder. Without a dot both dot functions return the whole path. A dot at the very start
    // gives an empty extension and strips nothing. Extensions come back in lower case, names as
    // written.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        const char* stripped;
    } cases[] = {
        {"/home/u/file.wav", "/home/u", "file.wav", "wav", "/home/u/file"},
        {"/file.wav", "/", "file.wav", "wav", "/file"},
        {"file.wav", "", "file.wav", "wav", "file"},
        {"/home/u/", "/home/u", "", "/home/u/", "/home/u/"},
        {"/home/u/A.WAV", "/home/u", "A.WAV", "wav", "/home/u/A"},
        {"/home/u/a.b.wav", "/home/u", "a.b.wav", "wav", "/home/u/a.b"},
        {"/home/my.dir/file", "/home/my.dir", "file", "dir/file", "/home/my"},   // the dot searches cover the whole path
        {"/home/u/name", "/home/u", "name", "/home/u/name", "/home/u/name"},
        {".wav", "", ".wav", "", ".wav"},
        {"C:take 1.wav", "", "C:take 1.wav", "wav", "C:take 1"},                 // a colon is a character like any other
        {"/mnt/c:/x.wav", "/mnt/c:", "x.wav", "wav", "/mnt/c:/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(GetFileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(StripExtension(c.path), c.stripped) << c.path;
    }
}

TEST(Paths, ChangeExtensionReplacesTheFileNamesLastExtension)
{
    // Here the dot must lie in the file name itself, so "/my.dir/take" gains ".mkf" instead of
    // being cut at "my". A leading dot, as in ".hidden", starts a name and not an extension.
    struct Case {
        const char* path;
        const char* extension;
        const char* result;
    } cases[] = {
        {"/rec/a.b.wav", "csv", "/rec/a.b.csv"},
        {"/rec/name", "mkf", "/rec/name.mkf"},
        {"out.wav", "csv", "out.csv"},
        {"/my.dir/take", "mkf", "/my.dir/take.mkf"},
        {"/rec/.hidden", "csv", "/rec/.hidden.csv"},
        {"/take.wav", "tim", "/take.tim"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeExtension(c.path, c.extension), c.result) << c.path;
}

TEST(Timing, ClockWrapsEveryTenThousandSecondsAndNeverGoesBack)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    int before = MsClock();
    SleepMs(30);
    int after = MsClock();
    EXPECT_GE(before, 0);
    EXPECT_LT(after, kMsClockWrap);
    // The difference turns negative when the clock wraps between the two readings. With a wrap at
    // 10,000,000 ms, 9,999,990 followed by 20 gives -9,999,970, and adding the wrap yields the
    // true 30.
    int elapsed = after - before;
    if (elapsed < 0)
        elapsed += kMsClockWrap;
    EXPECT_GE(elapsed, 30);
    EXPECT_LT(elapsed, 5000);
    EXPECT_NEAR(before, (ts.tv_sec % 10000) * 1000 + ts.tv_nsec / 1000000, 1000);

    // The result fits 32 bits, but the product 100000 * 192000 behind it does not.
    EXPECT_EQ(MsToSamples(100000, 192000), 19200000);
    EXPECT_EQ(MsToSamples(100000000, 192000), 19200000000ll);   // beyond 32 bits on the way and in the result
    EXPECT_EQ(MsToSamples(1, 44100), 44);
    // Rounding down would give -45 for -44.1.
    EXPECT_EQ(MsToSamples(-1, 44100), -44);
}

TEST(SmallRoutines, OrderPairAndCompareBytes)
{
    int a = 5, b = 3;
    OrderPair(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    a = b = 3;
    OrderPair(a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);

    EXPECT_EQ(CompareBytes("data", "data", 4), 0);
    EXPECT_EQ(CompareBytes("data", "datb", 4), 1);
    EXPECT_EQ(CompareBytes("data", "datb", 3), 0);
    // A count of zero or less compares nothing, so even different bytes count as equal.
    EXPECT_EQ(CompareBytes("a", "b", 0), 0);
    EXPECT_EQ(CompareBytes("a", "b", -1), 0);
}

TEST(DiskSpace, IsThatOfThePathsOwnFileSystem)
{
    testsupport::TempDir dir;
    double free = GetDiskFreeBytes(dir.Path());
    ASSERT_GT(free, 0.0);
    // The folder "new" does not exist, so the answer has to come from the file system that would
    // hold it.
    EXPECT_EQ(CheckDiskSpace(dir.File("new/piece.wav"), 1), 1);
    // Four times the free space leaves room for other programs freeing some during the test.
    EXPECT_EQ(CheckDiskSpace(dir.File("x.wav"), static_cast<int64_t>(free * 4)), 0);
    EXPECT_EQ(CheckDiskSpace(dir.File("x.wav"), 0), 1);
}

TEST(SmallRoutines, DrawLineDrawsFromTheFirstPointAndLeavesOutTheLast)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 8, 4));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, 8, 4, 0xFFFFFF);
    EXPECT_TRUE(DrawLine(&dc, 1, 2, 6, 2));
    // Pixels 1 to 5 turn black on the white ground. Pixel 6 stays white, although the current
    // position ends there.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dc.GetPixel(x, 2), x >= 1 && x < 6 ? 0u : 0xFFFFFFu) << x;
    EXPECT_EQ(dc.GetCurrentPosition().x, 6);
}

TEST(FileDialog, StartsFromThePathAndReplacesItOnlyWhenConfirmed)
{
    std::vector<platform::FileDialogRequest> asked;
    std::optional<std::string> answer = "/home/u/new.wav";
    // The presenter captures by reference, so resetting the answer later turns the next dialog
    // into a cancelled one. It must be taken out before these locals go.
    auto previous = platform::SetFileDialogPresenter([&](const platform::FileDialogRequest& r) {
        asked.push_back(r);
        return answer;
    });
    std::string path = "/home/u/rec/take.wav";
    EXPECT_EQ(ShowFileDialog(path, "WAVﾌｧｲﾙ(*.wav)", "*.wav", 1), 1);
    EXPECT_EQ(path, "/home/u/new.wav");
    answer.reset();
    EXPECT_EQ(ShowFileDialog(path, "CSVﾌｧｲﾙ(*.csv)", "*.csv", 0), 0);
    EXPECT_EQ(path, "/home/u/new.wav");
    platform::SetFileDialogPresenter(previous);

    // The early exit of this assertion comes after the presenter is restored, so a failure cannot
    // leave it installed for later tests.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].open);
    EXPECT_EQ(asked[0].title, "開く");
    EXPECT_EQ(asked[0].folder, "/home/u/rec");
    EXPECT_EQ(asked[0].fileName, "take.wav");
    EXPECT_EQ(asked[0].typeText, "WAVﾌｧｲﾙ(*.wav)");
    EXPECT_EQ(asked[0].pattern, "*.wav");
    EXPECT_EQ(asked[0].allText, "すべてのファイル (*.*)");
    EXPECT_EQ(asked[0].defaultExtension, "wav");
    EXPECT_FALSE(asked[1].open);
    EXPECT_EQ(asked[1].title, "名前を付けて保存");
    EXPECT_EQ(asked[1].defaultExtension, "csv");

    // Headless and without a presenter the dialog counts as cancelled.
    EXPECT_EQ(ShowFileDialog(path, "WAVﾌｧｲﾙ(*.wav)", "*.wav", 1), 0);
}

TEST(SmallRoutines, FormatTextHoldsTextsOfAnyLength)
{
    EXPECT_EQ(FormatText("%d bit %s", 32, "x"), "32 bit x");
    std::string longPath(3000, 'p');
    EXPECT_EQ(FormatText("[%s]", longPath.c_str()), "[" + longPath + "]");
    EXPECT_EQ(FormatText("%s", ""), "");
}
