/*
 * Finds the system version in two steps: GetVersionEx fills the record first, then RtlGetVersion
 * from ntdll replaces its numbers if it can be found. The second step matters because Windows may
 * report an older version through GetVersionEx to programs whose manifest does not name the newer
 * one. The wide and ANSI paths run in parallel, but the ANSI one also takes its final numbers from
 * the wide RtlGetVersion.
 */
#include "shared/OSVersion.h"

#include <cstring>

using namespace platform::os;

// Returns 1 when the call was made. On 0 the record is untouched, so callers keep what they had in
// it before.
int GetRtlVersion(OSVERSIONINFOEXW& info)
{
    ModuleHandle ntdll = LoadLibrary("ntdll.dll");
    if (!ntdll)
        return 0;
    RtlGetVersionFunc rtlGetVersion = RtlGetVersionAddress(ntdll);
    if (!rtlGetVersion) {
        FreeLibrary(ntdll);
        return 0;
    }
    std::memset(&info, 0, sizeof info);
    // The size tells the system which form of the record it may fill, so it is set after the
    // clearing and before the call.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    rtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&info));
    // Only released after the call, as the function's address is valid only while the library is
    // loaded.
    FreeLibrary(ntdll);
    return 1;
}

void FillOSVersionInfo(OSVersionInfo& info)
{
    // A system without the call leaves the record zeroed: version 0.0, which every caller takes
    // as an old system.
    if (info.pGetVersionExW) {
        info.ver.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
        if (!info.pGetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info.ver))) {
            // A system that does not know the extended record refuses its size, so the query is
            // repeated with the size of the shorter one, which begins with the same fields.
            info.ver.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
            info.pGetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info.ver));
        }
    }
    if (GetRtlVersion(info.ver))
        info.ver.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
}

void GetOSVersion(int& major, int& minor)
{
    OSVersionInfo info;
    // Clearing makes the result 0.0 if neither step succeeds.
    std::memset(&info, 0, sizeof info);
    info.pGetVersionExW = GetVersionExWAddress(GetModuleHandle("kernel32.dll"));
    FillOSVersionInfo(info);
    major = static_cast<int>(info.ver.dwMajorVersion);
    minor = static_cast<int>(info.ver.dwMinorVersion);
}

int GetRtlVersionA(OSVERSIONINFOEXA& info)
{
    OSVERSIONINFOEXW wide;
    if (!GetRtlVersion(wide))
        return 0;
    // Copied field by field, since the service pack text has a different character width in the
    // two records and shifts what follows it. Fields not named here keep what GetVersionEx left.
    info.dwMajorVersion = wide.dwMajorVersion;
    info.dwMinorVersion = wide.dwMinorVersion;
    info.dwBuildNumber = wide.dwBuildNumber;
    info.dwPlatformId = wide.dwPlatformId;
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    return 1;
}

void FillOSVersionInfoA(OSVersionInfoA& info)
{
    if (info.pGetVersionExA) {
        info.ver.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
        if (!info.pGetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info.ver))) {
            info.ver.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
            info.pGetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info.ver));
        }
    }
    // The result can be ignored: on failure the numbers from the step above stay.
    GetRtlVersionA(info.ver);
}

void GetOSVersionA(int& major, int& minor)
{
    OSVersionInfoA info;
    std::memset(&info, 0, sizeof info);
    info.pGetVersionExA = GetVersionExAAddress(GetModuleHandle("kernel32.dll"));
    FillOSVersionInfoA(info);
    major = static_cast<int>(info.ver.dwMajorVersion);
    minor = static_cast<int>(info.ver.dwMinorVersion);
}
