/*
 * Builds the graph's label texts and measures how wide they come out in character cells;
 * LabelFormat and CharCount share no state.
 */
#include "display/LabelFormat.h"

#include <clocale>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

std::string LabelFormat(const char* format, ...)
{
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // uselocale switches the calling thread only; the previous locale is put back before
    // returning.
    locale_t previous = uselocale(cLocale);
    char buffer[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    uselocale(previous);
    if (n < 0)
        return std::string();
    // vsnprintf returns the length of the uncut text, so a 300-byte label is limited to the 255
    // bytes stored.
    return std::string(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

int CharCount(const std::string& utf8)
{
    int n = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t cp = c < 0x80 ? c : c < 0xE0 ? c & 0x1F : c < 0xF0 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        // "ド" is E3 83 89, which decodes to 0x30C9 and counts 2.
        n += cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F) ? 1 : 2;
        i += len;
    }
    return n;
}
