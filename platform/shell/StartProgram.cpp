/*
 * Runs a program through the replaceable starter or, when none is set, through posix_spawn after
 * checking the path. The starter is shared between threads, so it is copied and swapped under one
 * mutex and called outside it.
 */
#include "platform/shell/StartProgram.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

std::mutex g_lock;
ProgramStarter g_starter;

bool Spawn(const std::string& path, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a;
    // The pointers refer into argv's strings, so they are taken only once argv is complete;
    // growing it later could move them.
    for (auto& s : argv)
        a.push_back(s.data());
    // posix_spawn finds the end of the arguments by this null.
    a.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, a.data(), environ) != 0)
        return false;
    // Nobody waits for the program; a thread of its own reaps it when it ends, so no zombie stays.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

bool StartProgram(const std::string& path, const std::vector<std::string>& args)
{
    ProgramStarter starter;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        starter = g_starter;
    }
    if (starter)
        return starter(path, args);
    if (path.empty() || path[0] != '/' || access(path.c_str(), X_OK) != 0)
        return false;
    return Spawn(path, args);
}

ProgramStarter SetProgramStarter(ProgramStarter starter)
{
    std::lock_guard<std::mutex> hold(g_lock);
    ProgramStarter previous = std::move(g_starter);
    g_starter = std::move(starter);
    return previous;
}

std::string ExecutableFolder()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminating zero, so the length comes from n.
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    // "/opt/app/run" gives "/opt/app"; "/run" keeps its slash and gives "/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace platform
