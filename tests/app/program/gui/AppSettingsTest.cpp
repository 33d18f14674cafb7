// The settings at the program's exit: two instances on one settings file keep each other's
// changes, and the exit writes the file once.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "AppGui.h"
#include "BuiltProgram.h"
#include "CloseRequest.h"
#include "platform/profile/Profile.h"
#include "platform/wave/WaveFormat.h"
#include <wx/toolbar.h>

#include "app/frame/CMainFrame.h"
#include "app/CommandIds.h"
#include "support/CommandOutput.h"
#include "support/MessageCapture.h"
#include "support/WaveFiles.h"

using apptest::App;

namespace {

void Command(int id)
{
    wxCommandEvent click(wxEVT_MENU, id);
    click.SetEventObject(App().MainFrame()->m_wndToolBar);
    App().MainFrame()->m_wndToolBar->ProcessWindowEvent(click);
}

std::vector<std::string> RecentFiles(platform::Profile& profile)
{
    std::vector<std::string> files;
    for (int i = 1; i <= CPexamonApp::kRecentFiles; ++i) {
        std::string file = profile.GetString("Recent File List", "File" + std::to_string(i), "");
        if (!file.empty())
            files.push_back(file);
    }
    return files;
}

} // namespace

// Two instances start on one settings file whose recent-file list is full. One (the program
// built) opens a new file; the other (this test's) opens another new file, then one of the list,
// and switches the display mode. Whichever exits last, both changes are in the file: the files
// that each opened stand before the list that the other left, newest first, ten at most, none
// twice.
TEST(AppSettings, TwoInstancesOnOneSettingsFileKeepEachOthersChanges)
{
    for (bool programEndsFirst : {true, false}) {
        SCOPED_TRACE(programEndsFirst ? "the program built ends first" : "this test's instance ends first");
        apptest::Session session;
        const auto wave = [&](const std::string& name) {
            const std::string file = session.Dir().File("Documents/" + name);
            testsupport::WriteWave(file, platform::MakePcmFormat(44100, 16, 2), std::vector<uint8_t>(44100 * 4));
            return file;
        };
        std::vector<std::string> old;
        for (int i = 1; i <= CPexamonApp::kRecentFiles; ++i)
            old.push_back(wave("old" + std::to_string(i) + ".wav"));
        {
            auto& profile = platform::Profile::Instance();
            profile.SetFile(session.ProfileFile());
            platform::Profile::Batch batch;
            for (size_t i = 0; i < old.size(); ++i)
                profile.WriteString("Recent File List", "File" + std::to_string(i + 1), old[i]);
        }
        const std::string opened = wave("ok.wav");
        const std::string mine = wave("mine.wav");

        apptest::BuiltProgram other(opened);
        const unsigned long otherWindow = other.MainWindow(60000);
        ASSERT_NE(otherWindow, 0u);
        ASSERT_TRUE(session.Start(mine));
        ASSERT_TRUE(App().OpenDocumentFile(old[4]));
        Command(ID_WAVE_DISPLAY);
        apptest::Pump(50);

        std::vector<std::string> expected;
        if (programEndsFirst) {
            ASSERT_TRUE(apptest::SendCloseRequest(otherWindow));
            ASSERT_EQ(other.WaitForEnd(60000), 0);
            session.Stop();
            expected = {old[4], mine, opened, old[0], old[1], old[2], old[3], old[5], old[6], old[7]};
        } else {
            session.Stop();
            ASSERT_TRUE(apptest::SendCloseRequest(otherWindow));
            ASSERT_EQ(other.WaitForEnd(60000), 0);
            expected = {opened, old[4], mine, old[0], old[1], old[2], old[3], old[5], old[6], old[7]};
        }

        auto& profile = platform::Profile::Instance();
        profile.SetFile(session.ProfileFile());
        EXPECT_EQ(profile.GetInt("Parameter", "FFTFlg", -1), 0) << "the display mode chosen here";
        EXPECT_EQ(RecentFiles(profile), expected);
    }
}

// A recent file that no longer opens goes off the list, and the exit's merge with the stored list,
// which still names it, leaves it off.
TEST(AppSettings, ARecentFileThatNoLongerOpensStaysOffTheStoredList)
{
    apptest::Session session;
    const std::string gone = session.Dir().File("Documents/gone.wav");
    const std::string kept = session.Dir().File("Documents/kept.wav");
    testsupport::WriteWave(kept, platform::MakePcmFormat(44100, 16, 2), std::vector<uint8_t>(44100 * 4));
    auto& profile = platform::Profile::Instance();
    profile.SetFile(session.ProfileFile());
    profile.WriteString("Recent File List", "File1", gone);
    profile.WriteString("Recent File List", "File2", kept);

    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    wxCommandEvent choose(wxEVT_MENU, ID_FILE_MRU_FILE1);
    App().MainFrame()->ProcessWindowEvent(choose);
    apptest::Pump(50);
    EXPECT_EQ(messages.messages.size(), 1u) << "the open that failed told why";
    session.Stop();

    profile.SetFile(session.ProfileFile());
    EXPECT_EQ(RecentFiles(profile), std::vector<std::string>{kept});
}

// A file named on the command line relative to the folder the program starts in is kept by its
// whole path: the document's file and the stored list name it so, and a later run started in
// another folder opens it from the list.
TEST(AppSettings, AFileNamedRelativeToTheStartFolderIsListedByItsWholePath)
{
    apptest::Session session;
    const std::string folder = session.Dir().File("Documents");
    const std::string whole = folder + "/named.wav";
    testsupport::WriteWave(whole, platform::MakePcmFormat(44100, 16, 2), std::vector<uint8_t>(44100 * 4));
    char* before = getcwd(nullptr, 0);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    const bool started = session.Start("named.wav");
    wxDocument* doc = App().DocManager()->GetCurrentDocument();
    const std::string shown = doc ? doc->GetFilename().utf8_string() : std::string();
    session.Stop();
    ASSERT_EQ(chdir(before), 0);
    free(before);
    ASSERT_TRUE(started);
    EXPECT_EQ(shown, whole);

    auto& profile = platform::Profile::Instance();
    profile.SetFile(session.ProfileFile());
    ASSERT_EQ(RecentFiles(profile), std::vector<std::string>{whole});

    testsupport::MessageCapture messages;
    ASSERT_TRUE(session.Start());
    // File, its recent files, the first of them.
    ASSERT_TRUE(apptest::ChooseFromMenu('f', 'f', ID_FILE_MRU_FILE1, '1'));
    apptest::Pump(50);
    doc = App().DocManager()->GetCurrentDocument();
    EXPECT_EQ(doc ? doc->GetFilename().utf8_string() : std::string(), whole);
    EXPECT_TRUE(messages.messages.empty()) << "the listed file opened";
    session.Stop();
}

// The frame, the view, the graph, the document and the recent-file list store about a hundred
// values as the program ends: the file is read and replaced once for all of them.
TEST(AppSettings, TheExitReplacesTheSettingsFileOnce)
{
    apptest::Session session;
    ASSERT_TRUE(session.Start());
    Command(ID_WAVE_DISPLAY);
    apptest::Pump(50);

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The copies' creations keep apart the renames, which the kernel would merge when they follow
    // one another unread.
    ASSERT_GE(inotify_add_watch(watch, session.Dir().Path().c_str(), IN_MOVED_TO | IN_CREATE), 0);
    session.Stop();

    int replaced = 0;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            if ((event->mask & IN_MOVED_TO) && event->len && std::string(event->name) == CPexamonApp::kProfileKey + std::string(".ini"))
                ++replaced;
            p += sizeof(inotify_event) + event->len;
        }
    close(watch);
    EXPECT_EQ(replaced, 1);
    platform::Profile::Instance().SetFile(session.ProfileFile());
    EXPECT_EQ(platform::Profile::Instance().GetInt("Parameter", "FFTFlg", -1), 0);
}
