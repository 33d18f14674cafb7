/*
 * Asks pactl for a device's volume and picks the raw channel numbers out of the first line of its
 * answer.
 */
#include "support/PactlVolumes.h"

#include <regex>

namespace testsupport {

std::vector<uint32_t> PactlVolumes(const PrivateSoundServer& server, const std::string& kind, const std::string& name)
{
    std::string out = server.Pactl("get-" + kind + "-volume " + name);
    std::string first = out.substr(0, out.find('\n'));
    std::vector<uint32_t> volumes;
    // Captures the number between a colon and a percentage: "front-left: 32768 / 50%" gives 32768.
    static const std::regex channel(R"(:\s*(\d+)\s*/\s*\d+%)");
    for (std::sregex_iterator it(first.begin(), first.end(), channel), end; it != end; ++it)
        volumes.push_back(static_cast<uint32_t>(std::stoul((*it)[1].str())));
    return volumes;
}

} // namespace testsupport
