#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/wave/PulseConnection.h"
#include "support/CommandOutput.h"
#include "support/PrivateSoundServer.h"
#include "support/TempDir.h"

namespace {

std::string PactlAt(const std::string& server, const std::string& args)
{
    return testsupport::CommandOutput("PULSE_SERVER='" + server + "' pactl " + args + " 2>/dev/null");
}

} // namespace

// Tests run side by side, each with its server: one's sinks are never another's, and nothing of a
// server answers once its object is gone.
TEST(PrivateSoundServer, IsTheAskedKindPrivateToItsObjectAndStopsWithIt)
{
    std::string address;
    {
        testsupport::PrivateSoundServer one({"module-null-sink sink_name=out1 sink_properties=device.description=Out1"});
        testsupport::PrivateSoundServer two({"module-null-sink sink_name=out2 sink_properties=device.description=Out2"});
        ASSERT_TRUE(one.Ready());
        ASSERT_TRUE(two.Ready());
        EXPECT_EQ(one.Kind(), testsupport::PrivateSoundServer::RequestedKind());
        const bool pipewire = one.Pactl("info").find("PipeWire") != std::string::npos;
        EXPECT_EQ(pipewire, one.Kind() == "pipewire");

        EXPECT_NE(one.Pactl("list short sinks").find("out1"), std::string::npos);
        EXPECT_EQ(one.Pactl("list short sinks").find("out2"), std::string::npos);
        EXPECT_NE(two.Pactl("list short sinks").find("out2"), std::string::npos);
        EXPECT_NE(one.Pactl("info").find("Default Sink: out1"), std::string::npos);
        address = one.ServerAddress();
    }
    EXPECT_EQ(PactlAt(address, "info"), "");
}

namespace {

// The thread's policy without the reset-on-fork flag.
int Policy(pid_t thread)
{
    const int policy = sched_getscheduler(thread);
    return policy < 0 ? policy : policy & ~SCHED_RESET_ON_FORK;
}

} // namespace

// The thread that handles the device's notifications and the sound connection's thread run ahead
// of the machine's load while a server lives; a thread the program makes meanwhile (a GUI
// program's drawing and refresh threads) does not, nor does anything after the server is gone.
TEST(PrivateSoundServer, RaisesOnlyTheSoundThreadsAndOnlyWhileItLives)
{
    const int before = Policy(0);
    {
        testsupport::PrivateSoundServer server({"module-null-sink sink_name=out1 sink_properties=device.description=Out1"});
        ASSERT_TRUE(server.Ready());
        if (Policy(0) != SCHED_RR)
            GTEST_SKIP() << "the system refuses realtime priority";
        EXPECT_EQ(Policy(platform::PulseConnection::Instance().ThreadId()), SCHED_RR);
        int made = -1;
        std::thread([&made] { made = Policy(0); }).join();
        EXPECT_EQ(made, SCHED_OTHER);
        {
            testsupport::PrivateSoundServer second({"module-null-sink sink_name=out2 sink_properties=device.description=Out2"});
            ASSERT_TRUE(second.Ready());
        }
        EXPECT_EQ(Policy(0), SCHED_RR) << "the server still living keeps the thread raised";
    }
    EXPECT_EQ(Policy(0), before);
    EXPECT_EQ(Policy(platform::PulseConnection::Instance().ThreadId()), before);
}

namespace {

bool Gone(pid_t pid)
{
    // A process that ended but waits to be reaped by init is gone too.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

} // namespace

// What the test below kills: a test program that started a server and is stopped mid-way.
TEST(PrivateSoundServer, DISABLED_HoldsAServerUntilKilled)
{
    testsupport::PrivateSoundServer server({"module-null-sink sink_name=held sink_properties=device.description=Held"});
    ASSERT_TRUE(server.Ready());
    std::printf("%s", server.ServerAddress().c_str());
    for (pid_t pid : server.Processes())
        std::printf(" %d", static_cast<int>(pid));
    std::printf("\n");
    std::fflush(stdout);
    for (;;)
        pause();
}

// A test program that crashes or is killed leaves no server behind.
TEST(PrivateSoundServer, GoesWithATestProgramThatIsKilled)
{
    // The killed holder cannot remove its server's folder: it makes it in a folder of ours.
    testsupport::TempDir holderTemp;
    std::vector<std::string> environment = {"TMPDIR=" + holderTemp.Path()};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0)
            environment.push_back(*e);
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        dup2(out[1], STDOUT_FILENO);
        execle("/proc/self/exe", "holder", "--gtest_also_run_disabled_tests",
               "--gtest_filter=PrivateSoundServer.DISABLED_HoldsAServerUntilKilled", static_cast<char*>(nullptr),
               envp.data());
        _exit(127);
    }
    ASSERT_GT(holder, 0);
    close(out[1]);
    // The holder prints gtest's own lines too; the one with the server's address is ours.
    std::string text;
    char buf[4096];
    ssize_t n;
    while (text.find("unix:") == std::string::npos || text.find('\n', text.find("unix:")) == std::string::npos) {
        if ((n = read(out[0], buf, sizeof buf)) <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    const size_t at = text.find("unix:");
    ASSERT_NE(at, std::string::npos) << text;
    std::istringstream line(text.substr(at, text.find('\n', at) - at));
    std::string address;
    line >> address;
    std::vector<pid_t> processes;
    for (int pid; line >> pid;)
        processes.push_back(pid);
    ASSERT_FALSE(processes.empty());
    ASSERT_NE(PactlAt(address, "info"), "");

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    for (pid_t pid : processes) {
        for (int i = 0; i < 100 && !Gone(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(Gone(pid)) << "process " << pid << " of the server outlived the test program";
    }
    EXPECT_EQ(PactlAt(address, "info"), "");
}
