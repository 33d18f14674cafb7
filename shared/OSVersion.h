#pragma once
// The running system's version, as both programs read it: the compatibility answer of
// GetVersionEx, overwritten by RtlGetVersion's true one where that call exists. The main program
// uses the wide-character form, the mixer the narrow-character one.
#include "platform/os/SystemVersion.h"
#include "platform/os/VersionRecords.h"

struct OSVersionInfo {
    platform::os::OSVERSIONINFOEXW ver;
    platform::os::GetVersionExWFunc pGetVersionExW;
};

struct OSVersionInfoA {
    platform::os::OSVERSIONINFOEXA ver;
    platform::os::GetVersionExAFunc pGetVersionExA;
};

// Major and minor number of the running system; 0.0 when nothing could be read.
void GetOSVersion(int& major, int& minor);
void FillOSVersionInfo(OSVersionInfo& info);
// 1 when RtlGetVersion filled the record, 0 when that call is unavailable.
int GetRtlVersion(platform::os::OSVERSIONINFOEXW& info);

void GetOSVersionA(int& major, int& minor);
void FillOSVersionInfoA(OSVersionInfoA& info);
int GetRtlVersionA(platform::os::OSVERSIONINFOEXA& info);
