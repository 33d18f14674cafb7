#pragma once
#include <string>

// Asks for one file to open (open non-zero) or to save as, starting from path; typeText and
// pattern give the first filter ("WAVﾌｧｲﾙ(*.wav)", "*.wav"). Returns 1 and replaces path with the
// choice when confirmed, else 0 with path unchanged.
int ShowFileDialog(std::string& path, const std::string& typeText, const std::string& pattern, int open);
