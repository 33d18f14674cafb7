/*
 * Looks up texts by id with a binary search over a table built into the program; the order that
 * search relies on is checked at compile time.
 */
#include "platform/strings/StringTable.h"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

struct Entry {
    unsigned id;
    const char* text;
};

constexpr Entry kTable[] = {
#include "resources/StringTable.inc"
};

constexpr bool Sorted()
{
    for (size_t i = 1; i < std::size(kTable); ++i)
        if (kTable[i - 1].id >= kTable[i].id)
            return false;
    return true;
}
static_assert(Sorted(), "resources/StringTable.inc: ids must be unique and ascending");

} // namespace

std::string LoadString(unsigned id)
{
    auto it = std::lower_bound(std::begin(kTable), std::end(kTable), id, [](const Entry& e, unsigned v) { return e.id < v; });
    // The search stops at the first id not below the wanted one, which may be the end or a larger
    // id.
    return it != std::end(kTable) && it->id == id ? it->text : std::string();
}

} // namespace platform
