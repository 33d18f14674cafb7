#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "MixerGui.h"
#include "platform/os/SystemVersion.h"
#include "support/MessageCapture.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The built program, run with a runtime folder of the test's own.
class Program {
public:
    Program(const std::string& runtime, const std::vector<std::string>& args = {}, const std::string& tmp = {})
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0 && (tmp.empty() || std::string(*e).rfind("TMPDIR=", 0) != 0))
                env.push_back(*e);
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
        if (!tmp.empty())
            env.push_back("TMPDIR=" + tmp);
        std::vector<std::string> argv = {PEXAMON_BINARY_DIR "/Kestralume"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> a, e;
        for (auto& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : env)
            e.push_back(s.data());
        e.push_back(nullptr);
        if (posix_spawn(&m_pid, a[0], nullptr, nullptr, a.data(), e.data()) != 0)
            m_pid = -1;
    }
    ~Program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // The exit status when the program ended within ms, else -1.
    int WaitForEnd(int ms)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (m_pid > 0 && Clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    bool Running() { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    pid_t m_pid = -1;
};

// Whether two stat results are of one file: the same inode, made at the same time (a file system
// may give a freed inode's number to the next file made).
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Waits until a file stands at path that is not the one stat gave as `old`; `now` is then what
// stat gives of the new one, from the same look.
bool WaitForNewFile(const std::string& path, const struct stat& old, struct stat& now, int ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (stat(path.c_str(), &now) == 0 && !SameFile(now, old))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool WaitForFile(const std::string& path, int ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (access(path.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(KestralumeProgram, ASecondInstanceMakesTheFirstEndOnItsOwn)
{
    testsupport::TempDir runtime;
    std::string socket = runtime.File(std::string(CKestralumeApp::kInstanceName) + ".socket");
    Program first(runtime.Path());
    ASSERT_TRUE(WaitForFile(socket, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));   // its dialog is up
    ASSERT_TRUE(first.Running());
    struct stat before;
    ASSERT_EQ(stat(socket.c_str(), &before), 0);

    // The second one asks the first to close, then binds the name anew. The first must then end by
    // itself with status 0 (the fixture would otherwise kill it); the bound only guards against a hang:
    // how fast a process winds down on a busy machine is no question of the hand-over.
    Program second(runtime.Path(), {"-r"});
    struct stat bound;
    ASSERT_TRUE(WaitForNewFile(socket, before, bound, 30000));
    EXPECT_EQ(first.WaitForEnd(30000), 0);
    EXPECT_TRUE(second.Running());
    // The first, ending, leaves the socket of the second where a third start finds it.
    struct stat after;
    EXPECT_TRUE(stat(socket.c_str(), &after) == 0 && SameFile(after, bound)) << "the second instance's socket is gone";
}

// The runtime folder is let open to others (or closed again) while an instance runs: the newer one
// chooses another folder than the older one did, and still closes it.
TEST(KestralumeProgram, TheNewestInstanceFindsTheOlderWhereverItListens)
{
    for (bool privateAtFirst : {true, false}) {
        SCOPED_TRACE(privateAtFirst ? "the runtime folder is opened to others" : "the runtime folder is made private");
        testsupport::TempDir runtime, tmp;
        ASSERT_EQ(chmod(runtime.Path().c_str(), privateAtFirst ? 0700 : 0755), 0);
        const std::string name = std::string(CKestralumeApp::kInstanceName) + ".socket";
        const std::string socket = privateAtFirst ? runtime.File(name) : tmp.File("kestralume-" + std::to_string(geteuid()) + "/" + name);
        Program first(runtime.Path(), {}, tmp.Path());
        ASSERT_TRUE(WaitForFile(socket, 10000));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));   // its dialog is up
        ASSERT_TRUE(first.Running());

        ASSERT_EQ(chmod(runtime.Path().c_str(), privateAtFirst ? 0755 : 0700), 0);
        Program second(runtime.Path(), {"-r"}, tmp.Path());
        EXPECT_EQ(first.WaitForEnd(30000), 0);
        EXPECT_TRUE(second.Running());
    }
}

TEST(KestralumeProgram, RefusesToRunOnSystemsBeforeVersionSix)
{
    testsupport::MessageCapture messages;
    platform::os::SystemVersion old;
    old.reportedMajor = old.runningMajor = 5;
    old.reportedMinor = old.runningMinor = 1;
    platform::os::SetSystemVersion(old);
    CKestralumeApp& app = mixertest::App();
    EXPECT_FALSE(app.InitInstance());
    platform::os::ResetSystemVersion();
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"This program can't run on Windows XP. This program can run on OS after Windows VISTA."}));
    EXPECT_EQ(app.m_instanceChannel, nullptr);
}

