// The settings at the program's exit: two instances on one settings file keep each other's
// changes, and the exit writes the file once.
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "AppGui.h"
#include "CloseRequest.h"
#include "platform/profile/Profile.h"
#include "platform/wave/WaveFormat.h"
#include <wx/toolbar.h>

#include "app/frame/CMainFrame.h"
#include "app/CommandIds.h"
#include "support/CommandOutput.h"
#include "support/WaveFiles.h"

extern char** environ;

using apptest::App;

namespace {

using Clock = std::chrono::steady_clock;

// The built program, run in this test's environment (its settings and documents folders).
class Program {
public:
    explicit Program(const std::string& file)
    {
        std::string exe = PEXAMON_BINARY_DIR "/Pexamon";
        char* argv[] = {exe.data(), const_cast<char*>(file.c_str()), nullptr};
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv, environ) != 0)
            m_pid = -1;
    }
    ~Program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // Its main window, once shown (0 when it is not within ms).
    unsigned long MainWindow(int ms)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            std::istringstream ids(testsupport::CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(m_pid) +
                                                              " --name Pexamon 2>/dev/null"));
            unsigned long id = 0;
            if (ids >> id)
                return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    // The exit status once it ended within ms, else -1.
    int WaitForEnd(int ms)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (m_pid > 0 && Clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
};

void Command(int id)
{
    wxCommandEvent click(wxEVT_MENU, id);
    click.SetEventObject(App().MainFrame()->m_wndToolBar);
    App().MainFrame()->m_wndToolBar->ProcessWindowEvent(click);
}

} // namespace

// One instance (the program built) opens a file, which puts it on its recent-file list; the other
// (this test's) switches the display mode. Whichever exits last, both changes are in the file.
TEST(AppSettings, TwoInstancesOnOneSettingsFileKeepEachOthersChanges)
{
    for (bool programEndsFirst : {true, false}) {
        SCOPED_TRACE(programEndsFirst ? "the program built ends first" : "this test's instance ends first");
        apptest::Session session;
        const std::string file = session.Dir().File("Documents/tone.wav");
        testsupport::WriteWave(file, platform::MakePcmFormat(44100, 16, 2), std::vector<uint8_t>(44100 * 4));

        Program other(file);
        const unsigned long otherWindow = other.MainWindow(60000);
        ASSERT_NE(otherWindow, 0u);
        ASSERT_TRUE(session.Start());
        Command(ID_WAVE_DISPLAY);
        apptest::Pump(50);

        if (programEndsFirst) {
            ASSERT_TRUE(apptest::SendCloseRequest(otherWindow));
            ASSERT_EQ(other.WaitForEnd(60000), 0);
            session.Stop();
        } else {
            session.Stop();
            ASSERT_TRUE(apptest::SendCloseRequest(otherWindow));
            ASSERT_EQ(other.WaitForEnd(60000), 0);
        }

        auto& profile = platform::Profile::Instance();
        profile.SetFile(session.ProfileFile());
        EXPECT_EQ(profile.GetInt("Parameter", "FFTFlg", -1), 0) << "the display mode chosen here";
        EXPECT_EQ(profile.GetString("Recent File List", "File1", ""), file) << "the file opened there";
    }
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
