/*
 * Checks which source the version query believes when the system's calls disagree or are missing.
 * Each case describes a simulated system that is installed as shared state before the query, and
 * the wide and narrow forms must give the same answer. The running version is expected where
 * RtlGetVersion can be reached, the reported one where only GetVersionEx can, and 0.0 where
 * neither can. TearDown resets the system, so a test starts from the default one.
 */
#include <gtest/gtest.h>

#include "shared/OSVersion.h"

using platform::os::SystemVersion;

namespace {

struct VersionCase {
    const char* what;
    SystemVersion system;
    int major;
    int minor;
};

SystemVersion System(uint32_t reportedMajor, uint32_t reportedMinor, uint32_t runningMajor, uint32_t runningMinor)
{
    SystemVersion s;
    s.reportedMajor = reportedMajor;
    s.reportedMinor = reportedMinor;
    s.runningMajor = runningMajor;
    s.runningMinor = runningMinor;
    return s;
}

std::vector<VersionCase> Cases()
{
    std::vector<VersionCase> cases;
    cases.push_back({"this machine", SystemVersion{}, 10, 0});
    // A program whose manifest names no newer system is told 6.2; the running version wins.
    cases.push_back({"compatibility answer", System(6, 2, 10, 0), 10, 0});
    cases.push_back({"old system", System(5, 1, 5, 1), 5, 1});

    SystemVersion noRtl = System(6, 2, 10, 0);
    noRtl.hasRtlGetVersion = false;
    cases.push_back({"RtlGetVersion missing", noRtl, 6, 2});

    // hasRtlGetVersion is left alone here, so the missing module by itself must turn the answer
    // from 10.0 to the reported 6.1.
    SystemVersion noNtdll = System(6, 1, 10, 0);
    noNtdll.hasNtdll = false;
    cases.push_back({"ntdll missing", noNtdll, 6, 1});

    // Only the plain record is accepted: the second call with the smaller size must still answer.
    SystemVersion plainOnly = System(5, 0, 5, 0);
    plainOnly.hasRtlGetVersion = false;
    plainOnly.acceptsExtendedRecord = false;
    cases.push_back({"plain record only", plainOnly, 5, 0});

    SystemVersion nothing = System(6, 2, 10, 0);
    nothing.hasGetVersionEx = false;
    nothing.hasRtlGetVersion = false;
    cases.push_back({"no call at all", nothing, 0, 0});

    SystemVersion onlyRtl = System(6, 2, 10, 0);
    onlyRtl.hasGetVersionEx = false;
    cases.push_back({"GetVersionEx missing", onlyRtl, 10, 0});
    return cases;
}

class OSVersionQuery : public ::testing::Test {
protected:
    void TearDown() override { platform::os::ResetSystemVersion(); }
};

} // namespace

TEST_F(OSVersionQuery, BothFormsGiveTheRunningVersionOrTheBestAnswerThereIs)
{
    for (const VersionCase& c : Cases()) {
        platform::os::SetSystemVersion(c.system);
        // No case expects -1, so an output left unwritten fails even where 0.0 is the right
        // answer.
        int major = -1, minor = -1;
        GetOSVersion(major, minor);
        EXPECT_EQ(major, c.major) << c.what << " (wide)";
        EXPECT_EQ(minor, c.minor) << c.what << " (wide)";
        // Cleared again, or the narrow call could pass on the numbers the wide one left.
        major = minor = -1;
        GetOSVersionA(major, minor);
        EXPECT_EQ(major, c.major) << c.what << " (narrow)";
        EXPECT_EQ(minor, c.minor) << c.what << " (narrow)";
    }
}

TEST_F(OSVersionQuery, RecordSizeFieldEndsAtTheExtendedSizeWhenRtlAnswered)
{
    OSVersionInfo wide{};
    wide.pGetVersionExW = platform::os::GetVersionExWAddress(platform::os::GetModuleHandle("kernel32.dll"));
    FillOSVersionInfo(wide);
    // Five 4-byte fields and 128 two-byte characters make 20 + 256 = 276; the extended record adds
    // 8 bytes, which gives 284.
    EXPECT_EQ(wide.ver.dwOSVersionInfoSize, 284u);
    EXPECT_EQ(wide.ver.dwPlatformId, platform::os::VER_PLATFORM_WIN32_NT);

    OSVersionInfoA narrow{};
    narrow.pGetVersionExA = platform::os::GetVersionExAAddress(platform::os::GetModuleHandle("kernel32.dll"));
    FillOSVersionInfoA(narrow);
    // With one-byte characters the same sum is 20 + 128 + 8 = 156.
    EXPECT_EQ(narrow.ver.dwOSVersionInfoSize, 156u);

    SystemVersion plainOnly;
    plainOnly.acceptsExtendedRecord = false;
    plainOnly.hasRtlGetVersion = false;
    platform::os::SetSystemVersion(plainOnly);
    OSVersionInfo old{};
    old.pGetVersionExW = platform::os::GetVersionExWAddress(platform::os::GetModuleHandle("kernel32.dll"));
    FillOSVersionInfo(old);
    EXPECT_EQ(old.ver.dwOSVersionInfoSize, 276u);
    // RtlGetVersion is off, so this 10 has to be the reported version of a default SystemVersion.
    EXPECT_EQ(old.ver.dwMajorVersion, 10u);
}
