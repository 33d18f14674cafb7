/*
 * Saves the screen with ImageMagick's import, run through the shell.
 */
#include "support/Snapshots.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace testsupport {

std::string SnapshotFolder()
{
    const char* folder = std::getenv("PEXAMON_SNAPSHOTS");
    // getenv gives null for an unset variable, and a std::string cannot be built from null.
    return folder ? folder : "";
}

void SnapshotScreen(const std::string& name, const std::function<void()>& settle)
{
    const std::string folder = SnapshotFolder();
    if (folder.empty())
        return;
    settle();
    const std::string command = "import -window root '" + folder + "/" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace testsupport
