#pragma once
// Opens a web address or a mail address (mailto:) in the user's browser or mail program, the way
// the desktop is set up to (xdg-open). Tests replace the opener to see what would be opened.
#include <functional>
#include <string>

namespace platform {

using AddressOpener = std::function<bool(const std::string& address)>;

// False when the desktop has nothing to open it with.
bool OpenAddress(const std::string& address);
// An empty function restores the desktop's opener. Returns the previous one.
AddressOpener SetAddressOpener(AddressOpener opener);

} // namespace platform
