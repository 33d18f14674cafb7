/*
 * Looks up sound devices by their listed name and runs helper processes beside a test. A failed
 * lookup or start is reported to the running test, which then goes on.
 */
#include "support/SoundClients.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "platform/wave/WaveBackend.h"

extern char** environ;

namespace testsupport {

int DeviceNumber(platform::WaveDevice::Direction dir, const std::string& name)
{
    auto names = platform::WaveBackend::Current().DeviceNames(dir);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    ADD_FAILURE() << "no device " << name;
    return -2;
}

const char kLiveSinkModule[] =
    "module-null-sink sink_name=live format=s16le rate=44100 channels=2 sink_properties=device.description=Live";

void ChooseLiveDevices(platform::Profile& profile)
{
    profile.WriteInt("SoundCard", "DevIdNo1", DeviceNumber(platform::WaveDevice::Direction::Output, "Live"));
    profile.WriteInt("SoundCard", "DevIdNo2", DeviceNumber(platform::WaveDevice::Direction::Input, "Monitor of Live"));
}

bool ChildProcesses::Spawn(std::vector<std::string> args)
{
    // The pointers lead into args, which is this call's own copy and outlives the spawn; the list
    // must end with a null.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << args[0];
        return false;
    }
    m_pids.push_back(pid);
    return true;
}

void ChildProcesses::EndAll()
{
    for (pid_t pid : m_pids) {
        kill(pid, SIGTERM);
        // Waiting collects the child, and has no time limit.
        waitpid(pid, nullptr, 0);
    }
    // With the list emptied, the destructor's second call signals no pid that has been reaped.
    m_pids.clear();
}

} // namespace testsupport
