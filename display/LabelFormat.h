#pragma once
// printf-style formatting of the graph's label texts in the C locale: the desktop's locale may
// use a decimal comma, the labels never do.
#include <string>

std::string LabelFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Character cells of a label in the monospaced label font: one for ASCII and half-width kana,
// two for every other character (a full-width "ド" takes two cells as it takes two bytes in the
// Japanese code page the label widths were measured in).
int CharCount(const std::string& utf8);
