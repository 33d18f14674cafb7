#include "support/XInput.h"

#include <cstdlib>

#include "support/CommandOutput.h"

namespace testsupport {

namespace {

// A title as a regular expression of xdotool's search that matches only itself.
std::string ExactPattern(const std::string& text)
{
    std::string pattern = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

std::string Quoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace

bool XKeys(const std::string& keys)
{
    return std::system(("xdotool key --clearmodifiers " + keys).c_str()) == 0;
}

bool XClicks(const std::vector<ScreenPoint>& points)
{
    std::string command = "xdotool";
    for (const ScreenPoint& p : points)
        command += " mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1";
    return std::system(command.c_str()) == 0;
}

bool XWindowTitled(const std::string& title)
{
    return !CommandOutput("xdotool search --name " + Quoted(ExactPattern(title)) + " 2>/dev/null").empty();
}

} // namespace testsupport
