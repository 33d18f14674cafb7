#pragma once
// Small routines shared across the program.
#include <string>

// Exchanges the two when the second is smaller, so that afterwards first <= second.
void OrderPair(int& first, int& second);

// 0 when the first n bytes of a and b are equal (also when n <= 0), 1 when any differs.
int CompareBytes(const void* a, const void* b, int n);

// printf into a string, for the texts of messages and status lines.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
