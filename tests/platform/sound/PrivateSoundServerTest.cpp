#include <gtest/gtest.h>

#include "support/CommandOutput.h"
#include "support/PrivateSoundServer.h"

namespace {

std::string PactlAt(const std::string& server, const std::string& args)
{
    return testsupport::CommandOutput("PULSE_SERVER='" + server + "' pactl " + args + " 2>/dev/null");
}

} // namespace

// Tests run side by side, each with its server: one's sinks are never another's, and nothing of a
// server answers once its object is gone.
TEST(PrivateSoundServer, IsTheAskedKindPrivateToItsObjectAndStopsWithIt)
{
    std::string address;
    {
        testsupport::PrivateSoundServer one({"module-null-sink sink_name=out1 sink_properties=device.description=Out1"});
        testsupport::PrivateSoundServer two({"module-null-sink sink_name=out2 sink_properties=device.description=Out2"});
        ASSERT_TRUE(one.Ready());
        ASSERT_TRUE(two.Ready());
        EXPECT_EQ(one.Kind(), testsupport::PrivateSoundServer::RequestedKind());
        const bool pipewire = one.Pactl("info").find("PipeWire") != std::string::npos;
        EXPECT_EQ(pipewire, one.Kind() == "pipewire");

        EXPECT_NE(one.Pactl("list short sinks").find("out1"), std::string::npos);
        EXPECT_EQ(one.Pactl("list short sinks").find("out2"), std::string::npos);
        EXPECT_NE(two.Pactl("list short sinks").find("out2"), std::string::npos);
        EXPECT_NE(one.Pactl("info").find("Default Sink: out1"), std::string::npos);
        address = one.ServerAddress();
    }
    EXPECT_EQ(PactlAt(address, "info"), "");
}
