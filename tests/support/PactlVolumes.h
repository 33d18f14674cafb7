#pragma once
// The raw per-channel volumes (65536 = 100 %) of a sink or source, as pactl reports them.
#include <cstdint>
#include <string>
#include <vector>

#include "support/PrivateSoundServer.h"

namespace testsupport {

// kind is "sink" or "source"; empty when the device does not exist.
std::vector<uint32_t> PactlVolumes(const PrivateSoundServer& server, const std::string& kind, const std::string& name);

} // namespace testsupport
