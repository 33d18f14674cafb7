/*
 * Exercises the settings store, a file of sections and key=value lines, through the one Profile
 * instance that all the tests share. A typical test points it at a temporary file with SetFile,
 * writes values, calls SetFile again to reread from disk, and compares values or the file's exact
 * text. Some bring in a second writer, either a forked process or a direct rewrite of the file, to
 * pin down whose keys survive a write. Because the instance is shared, tests that set a file end
 * with SetFile(""), so the next one does not start on their path.
 */
#include <clocale>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/profile/Profile.h"
#include "support/MessageCapture.h"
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
    // Holds the characters the format itself uses: a raw newline would end the line, and the later
    // '=' must stay part of the value.
    EXPECT_TRUE(p.WriteString("FileInit", "Path", "/home/u/a b\\c\nd=e"));
    EXPECT_TRUE(p.WriteString("Param", "Blank", ""));
    p.SetFile(dir.File("sub/Pexamon Ver.8.3.ini"));   // reread from disk
    EXPECT_EQ(p.GetInt("Param", "Sampling", 0), 44100);
    EXPECT_EQ(p.GetString("MemFont", "FaceName", ""), "ＭＳ ゴシック");
    EXPECT_EQ(p.GetString("FileInit", "Path", ""), "/home/u/a b\\c\nd=e");
    // An empty value is still a stored one; the default is for a key that is absent.
    EXPECT_EQ(p.GetString("Param", "Blank", "x"), "");
    p.WriteString("Param", "Junk", "abc");
    // Text that is not a number reads as 0, not as the default 5, because the key exists.
    EXPECT_EQ(p.GetInt("Param", "Junk", 5), 0);
    p.SetFile("");
}

// The blanks that end a value come back at the next start; a file that another writer left
// with blanks around its lines and its '=' reads as it always did.
TEST(Profile, BlanksAtAValuesEndSurviveAWriteAndARead)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("Pexamon.ini");
    Profile& p = Profile::Instance();
    // Some values end in real blanks and tabs, others hold a literal backslash followed by s or t.
    // Both kinds must come back unchanged, so the stored form has to keep them apart.
    const std::string written[] = {"/home/u/rec ", "Face\t", "tab\t \t", "  ", "\t", "back\\s ", "a\\", "x\\s\\t"};
    p.SetFile(path);
    for (size_t i = 0; i < std::size(written); ++i)
        EXPECT_TRUE(p.WriteString("Param", "V" + std::to_string(i), written[i]));
    p.SetFile(path);
    // The default "<missing>" tells a lost key from a value that merely lost its blanks.
    for (size_t i = 0; i < std::size(written); ++i)
        EXPECT_EQ(p.GetString("Param", "V" + std::to_string(i), "<missing>"), written[i]) << i;

    struct Case {
        const char* line;
        const char* read;
    };
    // Blanks before the key, before the '=' and at the line's end are dropped, but one after the
    // '=' belongs to the value: "Key = value  " gives " value". A single backslash before a letter
    // vanishes, so C:\samples\temp.wav reads as C:samplestemp.wav.
    const Case foreign[] = {
        {"Key = value  ", " value"},
        {"  Key=value\t\r", "value"},
        {"Key=C:\\samples\\temp.wav", "C:samplestemp.wav"},
        {"Key=rec\\s\\tx", "recstx"},
    };
    for (const Case& c : foreign) {
        SCOPED_TRACE(c.line);
        { std::ofstream(path, std::ios::binary) << "[Param]\n" << c.line << "\n"; }
        p.SetFile(path);
        EXPECT_EQ(p.GetString("Param", "Key", "<missing>"), c.read);
    }
    p.SetFile("");
}

TEST(Profile, DoublesUseTheCLocaleWhateverTheUserLocale)
{
    const char* names[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"};
    for (const char* name : names) {
        // setlocale returns null for a locale that is not installed, and that name is skipped.
        // Under German or French rules plain printf would write 1,500000 with a comma.
        if (!std::setlocale(LC_NUMERIC, name))
            continue;
        EXPECT_EQ(Profile::FormatDouble("%lf", 1.5), "1.500000") << name;
        EXPECT_EQ(Profile::FormatDouble("%5.3f", 0.25), "0.250") << name;
        EXPECT_DOUBLE_EQ(Profile::ParseDouble("1.500000"), 1.5) << name;
        EXPECT_DOUBLE_EQ(Profile::ParseDouble("nonsense"), 0.0) << name;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
}

namespace {

// Reads the file byte for byte, line ends included; a file that cannot be opened gives an empty
// string.
std::string Text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Profile, AWriteKeepsTheFileModeAndGoesThroughASymlink)
{
    testsupport::TempDir dir;
    const std::string real = dir.File("real/Pexamon.ini"), link = dir.File("conf/Pexamon.ini");
    std::filesystem::create_directories(dir.File("real"));
    std::filesystem::create_directories(dir.File("conf"));
    { std::ofstream(real) << "[Param]\nOld=1\n"; }
    ASSERT_EQ(chmod(real.c_str(), 0600), 0);
    // A relative target is resolved from the link's own folder, so from conf it leads to the file
    // under real.
    std::filesystem::create_symlink("../real/Pexamon.ini", link);

    Profile& p = Profile::Instance();
    p.SetFile(link);
    EXPECT_TRUE(p.WriteInt("Param", "New", 2));
    // Renaming a new copy onto the link's path would leave a plain file here and the real one
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st;
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(Text(real), "[Param]\nNew=2\nOld=1\n\n");
    p.SetFile("");
}

TEST(Profile, TwoProcessesOnOneFileKeepEachOthersKeys)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("Pexamon.ini");
    { std::ofstream(path) << "[Param]\nShared=0\n"; }
    Profile& p = Profile::Instance();
    p.SetFile(path);
    // The two pipes fix the order: the child reports that it has loaded, the parent writes, and
    // then the child is told to write from its older view of the file.
    int loaded[2], wrote[2];
    ASSERT_EQ(pipe(loaded), 0);
    ASSERT_EQ(pipe(wrote), 0);
    // The child gets its own copy of the Profile instance, so from here the two share only the
    // file and the pipes.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    char c = 0;
    if (child == 0) {
        // The other process loads the same file, then writes after this one has.
        p.SetFile(path);
        bool ok = write(loaded[1], &c, 1) == 1 && read(wrote[0], &c, 1) == 1;
        // ok comes last so that both writes are tried even if the pipe exchange failed.
        ok = p.WriteInt("Param", "Theirs", 2) && p.WriteInt("Param", "Shared", 2) && ok;
        // _exit skips the test framework's and the static objects' cleanup in the child; its
        // result travels in the exit status.
        _exit(ok ? 0 : 1);
    }
    ASSERT_EQ(read(loaded[0], &c, 1), 1);
    EXPECT_TRUE(p.WriteInt("Param", "Ours", 1));
    EXPECT_TRUE(p.WriteInt("Param", "Shared", 1));
    ASSERT_EQ(write(wrote[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(status, 0);
    // Our next write takes theirs as it finds it on disk.
    EXPECT_TRUE(p.WriteInt("Param", "Later", 3));
    // Read before any SetFile: the write just made has also brought the other process's key into
    // memory.
    EXPECT_EQ(p.GetInt("Param", "Theirs", 0), 2);
    p.SetFile(path);
    EXPECT_EQ(p.GetInt("Param", "Ours", 0), 1);
    EXPECT_EQ(p.GetInt("Param", "Theirs", 0), 2);
    EXPECT_EQ(p.GetInt("Param", "Shared", 0), 2) << "the last writer of a key wins";
    EXPECT_EQ(p.GetInt("Param", "Later", 0), 3);
    for (int fd : {loaded[0], loaded[1], wrote[0], wrote[1]})
        close(fd);
    p.SetFile("");
}

TEST(Profile, AFolderThatCannotBeWrittenIsToldOnce)
{
    testsupport::TempDir dir;
    { std::ofstream(dir.File("plain")) << "x"; }
    testsupport::MessageCapture box;
    Profile& p = Profile::Instance();
    p.SetFile(dir.File("plain/sub/Pexamon.ini"));   // below a file: no folder can be made there
    // SetFile itself already raises the message; the two failing writes below add none.
    EXPECT_EQ(box.Texts().size(), 1u);
    EXPECT_FALSE(p.WriteInt("Param", "A", 1));
    EXPECT_FALSE(p.WriteInt("Param", "B", 2));
    EXPECT_EQ(box.Texts().size(), 1u);
    EXPECT_EQ(p.GetInt("Param", "A", 0), 1) << "kept for the rest of the run";
    p.SetFile("");
}

// The program writes its settings back as it ends, changed or not: a value written as it was read
// is no change and leaves another process's change of it, but fills a file that lacks it.
TEST(Profile, AValueWrittenAsItWasReadLeavesAnotherProcesssChange)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("Pexamon.ini");
    { std::ofstream(path) << "[Parameter]\nFFTFlg=1\nKept=5\n"; }
    Profile& p = Profile::Instance();
    p.SetFile(path);
    const int mode = p.GetInt("Parameter", "FFTFlg", 1);
    const int kept = p.GetInt("Parameter", "Kept", 0);
    // The key is absent, so this is the empty default, and writing it back later counts as no
    // change.
    const std::string first = p.GetString("Recent File List", "File1", "");
    { std::ofstream(path) << "[Parameter]\nFFTFlg=3\nKept=5\n[Recent File List]\nFile1=/their.wav\n"; }

    Profile::Batch atExit;
    EXPECT_TRUE(p.WriteInt("Parameter", "FFTFlg", mode));
    EXPECT_TRUE(p.WriteInt("Parameter", "Kept", kept + 1));
    EXPECT_TRUE(p.WriteString("Recent File List", "File1", first));
    EXPECT_TRUE(p.WriteString("Recent File List", "File2", p.GetString("Recent File List", "File2", "")));
    EXPECT_TRUE(atExit.Release());
    // FFTFlg was read as 1 and written as 1, so the other writer's 3 stays. Kept went from 5 to 6,
    // a real change, and is stored. File1 was read and written empty, so /their.wav stays, while
    // File2 is in neither version of the file and is added empty.
    EXPECT_EQ(Text(path), "[Parameter]\nFFTFlg=3\nKept=6\n\n[Recent File List]\nFile1=/their.wav\nFile2=\n\n");
    p.SetFile("");
}

TEST(Profile, HeldWritesReachTheFileTogetherAtTheRelease)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("Pexamon.ini");
    Profile& p = Profile::Instance();
    p.SetFile(path);
    // Holds nest: the inner Batch ends with its block, but nothing is written until this outer
    // hold is released.
    p.Hold();
    {
        Profile::Batch inner;
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(p.WriteInt("Param", "K" + std::to_string(i), i));
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "an outer hold remains";
    // Reads see held values before they are on disk.
    EXPECT_EQ(p.GetInt("Param", "K42", 0), 42);
    EXPECT_TRUE(p.Release());
    p.SetFile(path);
    EXPECT_EQ(p.GetInt("Param", "K99", 0), 99);
    p.SetFile("");
}

// The copy that replaces the file is the program's own new file: nothing planted beside the
// profile is followed or written, and a new profile is the user's alone from its first byte.
TEST(Profile, TheReplacingCopyIsANewFileOfItsOwnWithTheProfilesMode)
{
    testsupport::TempDir dir;
    const std::string path = dir.File("Pexamon.ini"), victim = dir.File("victim");
    { std::ofstream(victim) << "precious"; }
    // Opening one of these names without insisting on a new file would write through the link into
    // the victim.
    for (const char* name : {".tmp", ".tmp0", ".tmp1"})
        std::filesystem::create_symlink(victim, path + name + std::to_string(getpid()));
    // With no umask a file gets exactly the mode asked for, so 0600 below comes from the program;
    // a umask of 077 would make even 0666 look like it.
    const mode_t oldMask = umask(0);
    Profile& p = Profile::Instance();
    p.SetFile(path);
    EXPECT_TRUE(p.WriteInt("Param", "A", 1));
    umask(oldMask);
    EXPECT_EQ(Text(victim), "precious");
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 5u) << "the profile, the victim and the three links; no copy left behind";
    p.SetFile("");
}

// A numbered list merged at the write: what this process put in front goes before the list that
// the file holds by then (another process wrote it while this one ran), less what this process
// took off, each entry once, count entries at most.
TEST(Profile, AListMergesThisProcesssEntriesIntoTheListTheFileHoldsAtTheWrite)
{
    struct Case {
        const char* name;
        std::vector<std::string> stored;   // File1, File2, ... as the other process left them
        std::vector<std::string> front;
        std::set<std::string> removed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"new entries in front", {"a", "b", "c"}, {"y", "x"}, {}, {"y", "x", "a", "b", "c"}},
        {"an entry of the file moves to the front", {"a", "b", "c"}, {"c", "x"}, {}, {"c", "x", "a", "b"}},
        {"an entry taken off stays off", {"a", "b", "c"}, {}, {"b"}, {"a", "c"}},
        {"four entries at most", {"a", "b", "c", "d"}, {"x", "y"}, {}, {"x", "y", "a", "b"}},
        {"gaps and repeats of the file close up", {"a", "", "a", "b"}, {"x"}, {}, {"x", "a", "b"}},
        {"a file without the list", {}, {"x"}, {}, {"x"}},
        {"nothing of this process's own leaves the file's list", {"a", "", "a"}, {}, {}, {"a", "", "a"}},
    };
    constexpr int kCount = 4;
    testsupport::TempDir dir;
    const std::string path = dir.File("Pexamon.ini");
    Profile& p = Profile::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(path) << "[Recent File List]\nFile1=old\n"; }
        p.SetFile(path);
        {
            // Declared before the stream, so it is destroyed after it: the other writer's text is
            // flushed and closed first, and then the batch's release merges against that text, not
            // against the "old" entry loaded earlier. With a, b, c stored and c, x in front, the
            // result is c, x, a, b.
            Profile::Batch batch;
            EXPECT_TRUE(p.MergeList("Recent File List", "File", kCount, c.front, c.removed));
            std::ofstream other(path);
            other << "[Recent File List]\n";
            for (size_t i = 0; i < c.stored.size(); ++i)
                other << "File" << i + 1 << '=' << c.stored[i] << '\n';
        }
        p.SetFile(path);
        std::vector<std::string> list;
        for (int i = 1; i <= kCount; ++i)
            list.push_back(p.GetString("Recent File List", "File" + std::to_string(i), "<missing>"));
        std::vector<std::string> expected = c.expected;
        // Pads with empty strings: slots past the end of the list must exist and be empty, so
        // {"x"} expects x and three blanks, not "<missing>".
        expected.resize(kCount);
        EXPECT_EQ(list, expected);
    }
    p.SetFile("");
}
