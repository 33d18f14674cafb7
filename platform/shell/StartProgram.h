#pragma once
// Starts another program by its absolute path, with its arguments as they are (no shell reads
// them and no search of PATH takes place). Tests replace the starter to see what would be run.
#include <functional>
#include <string>
#include <vector>

namespace platform {

using ProgramStarter = std::function<bool(const std::string& path, const std::vector<std::string>& args)>;

// False when the program could not be started (missing, not executable).
bool StartProgram(const std::string& path, const std::vector<std::string>& args);
// An empty function restores the real starter. Returns the previous one.
ProgramStarter SetProgramStarter(ProgramStarter starter);

// The folder of this process's own executable (from /proc/self/exe); empty when it cannot be told.
std::string ExecutableFolder();

} // namespace platform
