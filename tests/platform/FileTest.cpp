/*
 * Tests file access, free space and the choice of the documents folder against the real file
 * system and environment. Files are made in temporary folders, while device files and a named pipe
 * supply conditions that are hard to stage otherwise, such as a full disk. The last test changes
 * environment variables, which belong to the whole process, and therefore puts them back at its
 * end.
 */
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/DocumentsFolder.h"
#include "platform/files/File.h"
#include "platform/files/FreeSpace.h"
#include "support/TempDir.h"

using platform::File;
using platform::WriteStatus;

TEST(File, ReadsShortAtTheEndAndSeeksPastFourGigabytes)
{
    testsupport::TempDir dir;
    File w;
    ASSERT_TRUE(w.Open(dir.File("a.bin"), File::ModeWrite | File::ModeCreate | File::ModeTruncate));
    EXPECT_EQ(w.Write("0123456789", 10), WriteStatus::Ok);

    // A reader shares the file with the writer that still has it open.
    File r;
    ASSERT_TRUE(r.Open(dir.File("a.bin"), File::ModeRead));
    char buf[16] = {};
    EXPECT_EQ(r.Seek(6), 6);
    // Ten bytes were written and the position is 6, so a request for 16 returns 4. A short read is
    // no error, and the following read returns 0 to signal the end.
    EXPECT_EQ(r.Read(buf, sizeof buf), 4u);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(r.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(r.Length(), 10);

    // 64-bit offsets: a sparse write beyond 4 GB lands where it was asked to.
    const int64_t far = 0x100000010ll;
    ASSERT_EQ(w.Seek(far), far);
    EXPECT_EQ(w.Write("xy", 2), WriteStatus::Ok);
    EXPECT_EQ(r.Length(), far + 2);
    EXPECT_EQ(r.Seek(far + 1), far + 1);
    EXPECT_EQ(r.Read(buf, 4), 1u);
    EXPECT_EQ(buf[0], 'y');
    // A refused seek returns -1 and leaves the position where the last read ended.
    EXPECT_EQ(r.Seek(-1), -1);
    EXPECT_EQ(r.Position(), far + 2);
}

TEST(File, OnlyRegularFilesOpenAndNothingBlocks)
{
    testsupport::TempDir dir;
    const std::string fifo = dir.File("pipe.wav");
    // A plain open of a pipe waits until the other end is opened too, so a mistake here would hang
    // the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
        unsigned flags;
    } cases[] = {
        {"missing", dir.File("missing.wav"), File::ModeRead},
        {"missing, no create: no file made", dir.File("missing.wav"), File::ModeWrite},
        {"a folder", dir.Path(), File::ModeRead},
        {"a named pipe without a writer", fifo, File::ModeRead},
        {"a named pipe without a reader", fifo, File::ModeWrite},
        {"a device that never ends", "/dev/zero", File::ModeRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File f;
        EXPECT_FALSE(f.Open(c.path, c.flags));
        EXPECT_FALSE(f.IsOpen());
        // A file that did not open reads nothing and leaves the buffer alone, so even a null one
        // will do.
        EXPECT_EQ(f.Read(nullptr, 4), 0u);
        EXPECT_EQ(f.Write("a", 1), WriteStatus::Failed);
    }
    EXPECT_FALSE(std::ifstream(dir.File("missing.wav")).good());
}

TEST(File, AFullDiskIsToldApartFromOtherWriteErrors)
{
    File full;
    ASSERT_TRUE(full.Open("/dev/full", File::ModeWrite));
    // Linux answers every write to /dev/full with the error for no space left, so no real disk has
    // to be filled.
    EXPECT_EQ(full.Write("abcd", 4), WriteStatus::DiskFull);

    File readOnly;
    testsupport::TempDir dir;
    { std::ofstream(dir.File("r.bin")) << "x"; }
    ASSERT_TRUE(readOnly.Open(dir.File("r.bin"), File::ModeRead));
    EXPECT_EQ(readOnly.Write("abcd", 4), WriteStatus::Failed);
}

TEST(FreeSpace, IsMeasuredOnTheFilesOwnFolder)
{
    testsupport::TempDir dir;
    auto here = platform::FreeBytes(dir.Path());
    ASSERT_TRUE(here.has_value());
    EXPECT_GT(*here, 0u);
    // A file or folder not made yet is measured where it will be made.
    auto later = platform::FreeBytes(dir.File("not/yet/made/temp.wav"));
    ASSERT_TRUE(later.has_value());
    // Other programs may use the disk between the two calls, so the results may differ by up to 64
    // MiB.
    EXPECT_NEAR(static_cast<double>(*later), static_cast<double>(*here), 64.0 * 1024 * 1024);
}

TEST(DocumentsFolder, FollowsTheUsersFolderSettingsElseHome)
{
    testsupport::TempDir dir;
    std::string home = dir.File("home"), config = dir.File("config"), docs = dir.File("home/Dokumente");
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(home);
    const char* keep[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"};
    // The values are copied, since later setenv calls may invalidate what getenv returned. The
    // flag in had tells a variable that was unset from one that was empty.
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(keep[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");

    EXPECT_EQ(platform::DocumentsFolder(), home);   // nothing configured
    { std::ofstream(config + "/user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"; }
    EXPECT_EQ(platform::DocumentsFolder(), home);   // configured but not there
    std::filesystem::create_directories(docs);
    // $HOME in the settings file is replaced by the current value, and the result counts only now
    // that the folder exists.
    EXPECT_EQ(platform::DocumentsFolder(), docs);
    setenv("XDG_DOCUMENTS_DIR", config.c_str(), 1);
    EXPECT_EQ(platform::DocumentsFolder(), config);   // the environment wins

    // A failed EXPECT does not leave the function, so the old values are restored even then.
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(keep[i], saved[i].c_str(), 1);
        else
            unsetenv(keep[i]);
    }
}
