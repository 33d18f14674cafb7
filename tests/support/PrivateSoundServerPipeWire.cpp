#include "support/PrivateSoundServer.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// The graph runs at the rate of the sinks the tests make, as a desktop's does for a player at
// one of these rates: by default it would resample everything to 48 kHz, and a test could no
// longer compare what it played with what the monitor recorded.
const char* const kGraphConfig = R"(context.properties = {
    default.clock.allowed-rates = [ 44100 48000 88200 96000 176400 192000 ]
}
)";

// "sink_name=x" or "source_name=x" of a module line ("" when it names none).
std::string NamedDevice(const std::string& module, const std::string& key)
{
    std::istringstream words(module);
    std::string word;
    while (words >> word) {
        if (word.rfind(key + "=", 0) == 0)
            return word.substr(key.size() + 1);
    }
    return {};
}

// pipewire-pulse has no null source: a null sink of the virtual source class is one (it has no
// monitor), named and described by the same words.
std::string PipeWireModule(const std::string& module)
{
    std::istringstream words(module);
    std::string name;
    words >> name;
    if (name != "module-null-source")
        return module;
    std::string line = "module-null-sink media.class=Audio/Source/Virtual";
    std::string word;
    while (words >> word) {
        if (word.rfind("source_name=", 0) == 0)
            line += " sink_name=" + word.substr(12);
        else if (word.rfind("description=", 0) == 0)
            line += " sink_properties=device.description=" + word.substr(12);
        else
            line += " " + word;
    }
    return line;
}

bool Listed(const std::string& shortList, const std::string& name)
{
    std::istringstream lines(shortList);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string index, listedName;
        if (fields >> index >> listedName && listedName == name)
            return true;
    }
    return false;
}

} // namespace

std::string PrivateSoundServer::ServerModule(const std::string& module) const
{
    return m_kind == "pipewire" ? PipeWireModule(module) : module;
}

// pipewire-pulse takes its modules only from clients, so the sinks and sources are loaded once it
// answers, and the server counts as ready when the session manager has taken them up (it has
// picked a default sink), so a stream made next is linked at once.
void PrivateSoundServer::StartPipeWire(const std::vector<std::string>& modules, unsigned graphPeriod)
{
    const std::string configDir = m_home + "/.config/pipewire/pipewire.conf.d";
    std::filesystem::create_directories(configDir);
    std::ofstream(configDir + "/rates.conf") << kGraphConfig;
    if (graphPeriod != 0) {
        const std::string frames = std::to_string(graphPeriod);
        std::ofstream(configDir + "/period.conf")
            << "context.properties = {\n    default.clock.quantum = " << frames << "\n    default.clock.min-quantum = "
            << frames << "\n    default.clock.max-quantum = " << frames << "\n}\n";
    }

    const std::string bus = "unix:path=" + m_runtime + "/bus";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"DBUS_SESSION_BUS_ADDRESS", bus},
        {"PIPEWIRE_RUNTIME_DIR", m_runtime},
        {"PULSE_RUNTIME_PATH", m_runtime + "/pulse"},
    };
    // wireplumber gives up without a session bus.
    Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus}, env);
    if (!WaitFor([this] { return std::filesystem::exists(m_runtime + "/bus"); }))
        return;
    Spawn({"pipewire"}, env);
    if (!WaitFor([this] { return std::filesystem::exists(m_runtime + "/pipewire-0"); }))
        return;
    Spawn({"wireplumber"}, env);
    Spawn({"pipewire-pulse"}, env);
    if (!WaitFor([this] { return !Pactl("info").empty(); }))
        return;

    std::vector<std::string> sinks, sources;
    for (const auto& m : modules) {
        if (Pactl("load-module " + m).empty())
            return;
        if (std::string sink = NamedDevice(m, "sink_name"); !sink.empty())
            sinks.push_back(sink);
        if (std::string source = NamedDevice(m, "source_name"); !source.empty())
            sources.push_back(source);
    }
    m_ready = WaitFor([&] {
        const std::string listedSinks = Pactl("list short sinks");
        const std::string listedSources = Pactl("list short sources");
        for (const auto& s : sinks) {
            if (!Listed(listedSinks, s))
                return false;
        }
        for (const auto& s : sources) {
            if (!Listed(listedSources, s))
                return false;
        }
        return sinks.empty() || Pactl("info").find("Default Sink: @DEFAULT_SINK@") == std::string::npos;
    });
}

} // namespace testsupport
