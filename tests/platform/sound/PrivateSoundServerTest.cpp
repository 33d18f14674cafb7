#include <gtest/gtest.h>

#include "support/PrivateSoundServer.h"

TEST(PrivateSoundServer, StartsWithTheAskedSinksAndStopsAgain)
{
    testsupport::PrivateSoundServer server({"module-null-sink sink_name=out1 sink_properties=device.description=Out1"});
    ASSERT_TRUE(server.Ready());
    EXPECT_NE(server.Pactl("list short sinks").find("out1"), std::string::npos);
}
