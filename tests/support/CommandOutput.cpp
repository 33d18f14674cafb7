/*
 * Runs shell commands through popen and collects what they print. The clipboard read builds on the
 * served form, which runs the plain one on a second thread while the caller pumps events.
 */
#include "support/CommandOutput.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <future>

namespace testsupport {

std::string CommandOutput(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), p)) > 0)
        out.append(buffer.data(), n);
    pclose(p);
    return out;
}

std::string CommandOutputServed(const std::string& command, const PumpUntilFunction& pumpUntil)
{
    auto run = std::async(std::launch::async, [command] { return CommandOutput(command); });
    // The command's own time limit ends it first; the pump's is only a backstop.
    pumpUntil([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
    // Blocks until the command has ended, even if the pump gave up first, so a slow command delays
    // the caller rather than losing output.
    return run.get();
}

std::string ReadClipboard(const std::string& xclipArgs, const PumpUntilFunction& pumpUntil)
{
    return CommandOutputServed("timeout 10 xclip -selection clipboard -o " + xclipArgs + " 2>/dev/null", pumpUntil);
}

} // namespace testsupport
