#pragma once
// What a real-server test needs beside the program: the number under which the device list shows
// a sink or source, and other processes (players, recorders) that end with the test.
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/wave/WaveDevice.h"

namespace testsupport {

// The device's number in the backend's list, or -2 (and a test failure) when it is not listed.
int DeviceNumber(platform::WaveDevice::Direction dir, const std::string& name);

class ChildProcesses {
public:
    ChildProcesses() = default;
    ChildProcesses(const ChildProcesses&) = delete;
    ChildProcesses& operator=(const ChildProcesses&) = delete;
    ~ChildProcesses() { EndAll(); }

    // Starts args[0] from PATH with the test's environment; false (and a test failure) when it cannot.
    bool Spawn(std::vector<std::string> args);
    // SIGTERM to every process started, then waits for each.
    void EndAll();

private:
    std::vector<pid_t> m_pids;
};

} // namespace testsupport
