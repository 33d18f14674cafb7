#pragma once
// A test suite with a private sound server of its own, started once for the suite, holding the
// live sink (support/SoundClients.h) that the program plays into and records from.
#include <gtest/gtest.h>

#include "support/PrivateSoundServer.h"
#include "support/SoundClients.h"

namespace testsupport {

template <class Base = ::testing::Test>
class LiveSinkSuite : public Base {
protected:
    static void SetUpTestSuite() { server = new PrivateSoundServer({kLiveSinkModule}); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static inline PrivateSoundServer* server = nullptr;
};

} // namespace testsupport
