/*
 * Starts the program as a child process and watches it from outside, finding its windows through
 * xdotool by process id. The methods share m_pid, which is positive only until the child has been
 * reaped. The window searches first call WaitForEnd(0), so they too may reap it and store its
 * status.
 */
#include "BuiltProgram.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <algorithm>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "support/CommandOutput.h"

extern char** environ;

namespace apptest {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

BuiltProgram::BuiltProgram(const std::string& file)
{
    std::string exe = PEXAMON_BINARY_DIR "/Pexamon";
    char* withFile[] = {exe.data(), const_cast<char*>(file.c_str()), nullptr};
    char* alone[] = {exe.data(), nullptr};
    if (posix_spawn(&m_pid, exe.c_str(), nullptr, nullptr, file.empty() ? alone : withFile, environ) != 0)
        m_pid = -1;
}

BuiltProgram::~BuiltProgram()
{
    // The guard matters: kill with -1 would signal every process it may reach. The wait afterwards
    // leaves no zombie.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

unsigned long BuiltProgram::Window(const std::string& titlePattern, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (m_pid <= 0 || WaitForEnd(0) >= 0)
            return 0;
        std::istringstream ids(testsupport::CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(m_pid) +
                                                          " --name '" + titlePattern + "' 2>/dev/null"));
        unsigned long id = 0;
        // The deadline is tested after a search, so 0 ms still looks once. Without a match id
        // stays 0.
        if (ids >> id || Clock::now() >= deadline)
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::vector<unsigned long> BuiltProgram::Windows()
{
    std::vector<unsigned long> windows;
    if (m_pid <= 0 || WaitForEnd(0) >= 0)
        return windows;
    std::istringstream ids(testsupport::CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(m_pid) +
                                                      " --name '' 2>/dev/null"));
    for (unsigned long id = 0; ids >> id;)
        windows.push_back(id);
    std::sort(windows.begin(), windows.end());
    return windows;
}

int BuiltProgram::WaitForEnd(int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Once reaped, later calls return the stored status; after a failed start that is -1.
        if (m_pid <= 0)
            return m_status;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            // An end by signal becomes 128 plus its number, as in the shell: SIGKILL (9) gives
            // 137.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        if (Clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace apptest
