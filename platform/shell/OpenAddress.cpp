/*
 * Passes an address to the replaceable opener, or to wxWidgets' browser launch while none is set.
 */
#include "platform/shell/OpenAddress.h"

#include <mutex>
#include <utility>

#include <wx/utils.h>

namespace platform {

namespace {
std::mutex g_lock;
AddressOpener g_opener;
} // namespace

bool OpenAddress(const std::string& address)
{
    AddressOpener opener;
    {
        // Copied under the lock but called outside it, so an opener may call SetAddressOpener
        // without deadlock.
        std::lock_guard<std::mutex> g(g_lock);
        opener = g_opener;
    }
    if (opener)
        return opener(address);
    return wxLaunchDefaultBrowser(wxString::FromUTF8(address));
}

AddressOpener SetAddressOpener(AddressOpener opener)
{
    std::lock_guard<std::mutex> g(g_lock);
    return std::exchange(g_opener, std::move(opener));
}

} // namespace platform
