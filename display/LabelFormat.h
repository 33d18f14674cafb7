#pragma once
// printf-style formatting of the graph's label texts in the C locale: the desktop's locale may
// use a decimal comma, the labels never do.
#include <string>

std::string LabelFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
