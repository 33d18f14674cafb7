#pragma once
// What a real-server test needs beside the program: the number under which the device list shows
// a sink or source, and other processes (players, recorders) that end with the test.
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/profile/Profile.h"
#include "platform/wave/WaveDevice.h"

namespace testsupport {

// The device's number in the backend's list, or -2 (and a test failure) when it is not listed.
int DeviceNumber(platform::WaveDevice::Direction dir, const std::string& name);

// The sink of the tests that run the program live: another program plays into it, and its monitor
// is what the program records.
extern const char kLiveSinkModule[];
// The program's stored device choice set to that sink and its monitor, as a user would have made
// it before the start.
void ChooseLiveDevices(platform::Profile& profile);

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
