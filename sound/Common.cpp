/*
 * Three independent helpers with no shared state: ordering two ints, comparing bytes, and
 * formatting text in one pass that measures and one that writes.
 */
#include "sound/Common.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

void OrderPair(int& first, int& second)
{
    if (second < first)
        std::swap(first, second);
}

int CompareBytes(const void* a, const void* b, int n)
{
    return n > 0 && std::memcmp(a, b, static_cast<size_t>(n)) != 0 ? 1 : 0;
}

std::string FormatText(const char* format, ...)
{
    va_list ap, again;
    va_start(ap, format);
    // The measuring call uses up ap, so the writing call needs its own copy.
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}
