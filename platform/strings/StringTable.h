#pragma once
// The program's string table: texts by their numeric ids, in UTF-8. The entries live in
// resources/StringTable.inc.
#include <string>

namespace platform {

// The text of the id; empty when the table has no such entry.
std::string LoadString(unsigned id);

} // namespace platform
