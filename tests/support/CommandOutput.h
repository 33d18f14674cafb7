#pragma once
// What another program says: its standard output, for tests that use outside programs as oracles.
#include <functional>
#include <string>

namespace testsupport {

// All the command's standard output, byte for byte (a PNG as well as text); empty when the shell
// cannot start it.
std::string CommandOutput(const std::string& command);

// The same for a command that must be answered by this program while it runs (a clipboard reader
// asks the owner of the selection): it runs on another thread while pumpUntil(done, ms) runs
// this program's event loop.
using PumpUntilFunction = std::function<bool(const std::function<bool()>&, int)>;
std::string CommandOutputServed(const std::string& command, const PumpUntilFunction& pumpUntil);

// What another program finds on the clipboard: `xclip -selection clipboard -o` with the arguments
// ("-t TARGETS", "-t image/png", ...), served by this program.
std::string ReadClipboard(const std::string& xclipArgs, const PumpUntilFunction& pumpUntil);

} // namespace testsupport
