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

std::vector<XWindow> XShownWindows()
{
    // Named by xdotool, but not searched by it: its search takes the pattern byte by byte and so
    // finds no title of other letters than ASCII.
    const std::string lines = CommandOutput(
        "for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do echo \"$w $(xdotool getwindowname $w)\"; done");
    std::vector<XWindow> shown;
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(at, end - at);
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            shown.push_back({line.substr(0, space), line.substr(space + 1)});
        at = end + 1;
    }
    return shown;
}

bool XFocusWindow(const std::string& id)
{
    return std::system(("xdotool windowfocus --sync " + id + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace testsupport
