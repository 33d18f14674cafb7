/*
 * Answers Windows-style version queries from one shared settings record guarded by a mutex. A
 * caller gets a module handle by name, trades it for a function address, then calls that function
 * on a version record whose size field is already filled in. Lookups and version calls that depend
 * on the settings copy them anew, so a change also reaches function pointers handed out earlier.
 * The GetVersionEx pair gives the reported version, RtlGetVersion the running one.
 */
#include "platform/os/SystemVersion.h"

#include <cstring>
#include <mutex>
#include <string_view>

namespace platform::os {

struct SystemModule {
    const char* name;
};

namespace {

std::mutex g_lock;
SystemVersion g_system;

// The addresses of these two objects are the module handles, compared by identity later.
const SystemModule kKernel32{"kernel32.dll"};
const SystemModule kNtdll{"ntdll.dll"};

SystemVersion Current()
{
    // Returns a copy made under the lock, so the fields a caller reads belong together.
    std::lock_guard<std::mutex> g(g_lock);
    return g_system;
}

bool IsName(const char* name, std::string_view expected)
{
    if (!name)
        return false;
    std::string_view n(name);
    if (n.size() != expected.size())
        return false;
    // Setting bit 0x20 folds ASCII case: 'K' (0x4B) becomes 'k' (0x6B), while '.' and digits
    // already have the bit.
    for (size_t i = 0; i < n.size(); ++i)
        if ((n[i] | 0x20) != (expected[i] | 0x20))
            return false;
    return true;
}

template <class Record>
int FillReported(Record* info, uint32_t plainSize, uint32_t extendedSize)
{
    SystemVersion s = Current();
    if (!info)
        return 0;
    uint32_t size = info->dwOSVersionInfoSize;
    // The extended size passes only when the settings accept it; a refused record is left
    // untouched.
    if (size != plainSize && !(size == extendedSize && s.acceptsExtendedRecord))
        return 0;
    // Only the fields the given size covers belong to the caller.
    std::memset(reinterpret_cast<char*>(info) + sizeof(uint32_t), 0, size - sizeof(uint32_t));
    info->dwMajorVersion = s.reportedMajor;
    info->dwMinorVersion = s.reportedMinor;
    info->dwBuildNumber = s.reportedBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return 1;
}

int GetVersionExWImpl(OSVERSIONINFOW* info)
{
    return FillReported(info, sizeof(OSVERSIONINFOW), sizeof(OSVERSIONINFOEXW));
}

int GetVersionExAImpl(OSVERSIONINFOA* info)
{
    return FillReported(info, sizeof(OSVERSIONINFOA), sizeof(OSVERSIONINFOEXA));
}

// Success is 0 here, unlike the 1 of the GetVersionEx pair, and the extended size is accepted
// whatever the settings say.
int32_t RtlGetVersionImpl(OSVERSIONINFOW* info)
{
    constexpr int32_t kInvalidParameter = static_cast<int32_t>(0xC000000D);
    SystemVersion s = Current();
    if (!info)
        return kInvalidParameter;
    uint32_t size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW))
        return kInvalidParameter;
    std::memset(reinterpret_cast<char*>(info) + sizeof(uint32_t), 0, size - sizeof(uint32_t));
    info->dwMajorVersion = s.runningMajor;
    info->dwMinorVersion = s.runningMinor;
    info->dwBuildNumber = s.runningBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return 0;
}

} // namespace

void SetSystemVersion(const SystemVersion& system)
{
    std::lock_guard<std::mutex> g(g_lock);
    g_system = system;
}

void ResetSystemVersion()
{
    SetSystemVersion(SystemVersion{});
}

ModuleHandle GetModuleHandle(const char* name)
{
    // Finds only kernel32.dll; the ntdll.dll handle comes from LoadLibrary.
    return IsName(name, kKernel32.name) ? &kKernel32 : nullptr;
}

ModuleHandle LoadLibrary(const char* name)
{
    if (IsName(name, kKernel32.name))
        return &kKernel32;
    if (IsName(name, kNtdll.name) && Current().hasNtdll)
        return &kNtdll;
    return nullptr;
}

void FreeLibrary(ModuleHandle)
{
    // The modules are static: nothing to unload.
}

GetVersionExWFunc GetVersionExWAddress(ModuleHandle module)
{
    // A null module matches nothing, so the result of a failed lookup can be passed straight in.
    return module == &kKernel32 && Current().hasGetVersionEx ? &GetVersionExWImpl : nullptr;
}

GetVersionExAFunc GetVersionExAAddress(ModuleHandle module)
{
    return module == &kKernel32 && Current().hasGetVersionEx ? &GetVersionExAImpl : nullptr;
}

RtlGetVersionFunc RtlGetVersionAddress(ModuleHandle module)
{
    return module == &kNtdll && Current().hasRtlGetVersion ? &RtlGetVersionImpl : nullptr;
}

} // namespace platform::os
