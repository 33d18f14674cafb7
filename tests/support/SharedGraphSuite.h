#pragma once
// A test suite that shares one graph object (it is large); each test sets what it reads.
#include <gtest/gtest.h>

#include "display/CDraw3DWave.h"
#include "platform/profile/Profile.h"

namespace testsupport {

class SharedGraphSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        platform::Profile::Instance().SetFile("");
        graph = new CDraw3DWave;
    }
    static void TearDownTestSuite()
    {
        delete graph;
        graph = nullptr;
    }

    static inline CDraw3DWave* graph = nullptr;
};

} // namespace testsupport
