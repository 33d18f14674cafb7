#pragma once
// A PulseAudio server of the test's own: its own runtime folder, the native protocol on a socket
// there, and the null sinks and sources the test asks for. Clients of this process reach it
// through PULSE_SERVER, which the constructor sets. Stopped by its pid when the object goes.
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

class PrivateSoundServer {
public:
    // Extra modules are "name args" lines, e.g. "module-null-sink sink_name=out1 sink_properties=device.description=Out1".
    explicit PrivateSoundServer(const std::vector<std::string>& modules);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool Ready() const { return m_ready; }
    const std::string& ServerAddress() const { return m_server; }
    // Runs pactl against this server; returns its standard output (empty on failure).
    std::string Pactl(const std::string& args) const;

private:
    TempDir m_dir;
    std::string m_server;
    pid_t m_pid = -1;
    bool m_ready = false;
};

} // namespace testsupport
