#pragma once
// The version calls of the system, found by name the way the programs look them up. On Linux the
// system is taken as the modern one the programs know best: every call answers 10.0. Tests describe
// another system (an old version, a compatibility answer that differs from the running version, a
// call that is missing) to reach the programs' other branches.
#include <cstdint>

#include "platform/os/VersionRecords.h"

namespace platform::os {

struct SystemVersion {
    // What GetVersionEx tells the program (a system may tell an older version than it runs).
    bool hasGetVersionEx = true;
    bool acceptsExtendedRecord = true;   // else only the plain record's size is accepted
    uint32_t reportedMajor = 10;
    uint32_t reportedMinor = 0;
    uint32_t reportedBuild = 0;
    // What RtlGetVersion tells: the running version.
    bool hasNtdll = true;
    bool hasRtlGetVersion = true;
    uint32_t runningMajor = 10;
    uint32_t runningMinor = 0;
    uint32_t runningBuild = 0;
};

// Describes the system the calls answer for; ResetSystemVersion goes back to this machine's.
void SetSystemVersion(const SystemVersion& system);
void ResetSystemVersion();

// A loaded system library, or null.
using ModuleHandle = const struct SystemModule*;

// "kernel32.dll" is always there; other names are found as the described system has them.
ModuleHandle GetModuleHandle(const char* name);
ModuleHandle LoadLibrary(const char* name);
void FreeLibrary(ModuleHandle module);
// "GetVersionExW", "GetVersionExA" (kernel32.dll), "RtlGetVersion" (ntdll.dll); null when absent.
GetVersionExWFunc GetVersionExWAddress(ModuleHandle module);
GetVersionExAFunc GetVersionExAAddress(ModuleHandle module);
RtlGetVersionFunc RtlGetVersionAddress(ModuleHandle module);

} // namespace platform::os
