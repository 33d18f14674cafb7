#pragma once
// The built program, run in this test's environment (its settings and documents folders), as a
// user starts it from the shell.
#include <string>
#include <vector>

#include <sys/types.h>

namespace apptest {

class BuiltProgram {
public:
    // With an empty file the program starts without one named.
    explicit BuiltProgram(const std::string& file);
    ~BuiltProgram();
    BuiltProgram(const BuiltProgram&) = delete;
    BuiltProgram& operator=(const BuiltProgram&) = delete;

    // Its main window, once shown (0 when it is not within ms).
    unsigned long MainWindow(int ms) { return Window("Pexamon", ms); }
    // A shown window of it whose title matches the pattern (xdotool's), 0 when none is within ms
    // (with 0 ms: whether there is one now); 0 at once when the program has ended.
    unsigned long Window(const std::string& titlePattern, int ms);
    // Its shown windows now, in the order of their ids (none once it has ended).
    std::vector<unsigned long> Windows();
    // The exit status once it ended within ms, else -1 (with 0 ms: whether it has ended now).
    int WaitForEnd(int ms);

private:
    pid_t m_pid = -1;
    int m_status = -1;   // once it has ended
};

} // namespace apptest
