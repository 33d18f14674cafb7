#include "sound/Common.h"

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
