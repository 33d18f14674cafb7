/*
 * Checks how the endpoint list is filled from a real sound server, which index it reports as the
 * default, and how opening an endpoint succeeds or fails. One server with two sinks serves the
 * whole suite, while each test gets a fresh list and unloads the modules it added. Enumerate comes
 * first, as OpenEndpointVolume takes an index into what it found. Tests that depend on the default
 * set it themselves, because the server keeps it from one test to the next.
 */
#include <gtest/gtest.h>

#include "mixer/CAudioEndpointList.h"
#include "support/MessageCapture.h"
#include "support/PrivateSoundServer.h"

namespace {

class EndpointList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_server = new testsupport::PrivateSoundServer({
            "module-null-sink sink_name=out1 sink_properties=device.description=Speakers",
            "module-null-sink sink_name=out2 sink_properties=device.description=Headphones",
        });
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_server->Ready()); }

    // Loads a module for the test's length.
    std::string Load(const std::string& module)
    {
        std::string index = s_server->Pactl("load-module " + module);
        index = index.substr(0, index.find('\n'));
        m_loaded.push_back(index);
        return index;
    }
    void TearDown() override
    {
        for (const auto& index : m_loaded)
            s_server->Pactl("unload-module " + index);
    }
    // Only the first m_nCount names belong to the current list; the array may be longer.
    std::vector<std::string> Names() const
    {
        return std::vector<std::string>(m_list.m_strName.begin(), m_list.m_strName.begin() + m_list.m_nCount);
    }

    static testsupport::PrivateSoundServer* s_server;
    testsupport::MessageCapture m_messages;
    CAudioEndpointList m_list;
    std::vector<std::string> m_loaded;
};

testsupport::PrivateSoundServer* EndpointList::s_server = nullptr;

} // namespace

// The default is changed between two enumerations, so the second result, 0 after 1, shows that the
// server is asked each time. ReleaseAll lets go of the open endpoint in between.
TEST_F(EndpointList, PlaybackListsTheSinksByDescriptionAndFindsTheDefault)
{
    ASSERT_TRUE(s_server->SetDefault("sink", "out2"));
    EXPECT_EQ(m_list.Enumerate(1), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Speakers", "Headphones"}));
    EXPECT_TRUE(m_list.OpenEndpointVolume(1));
    EXPECT_NE(m_list.m_pEndpointVolume, nullptr);
    ASSERT_TRUE(s_server->SetDefault("sink", "out1"));
    m_list.ReleaseAll();
    EXPECT_EQ(m_list.m_pEndpointVolume, nullptr);
    EXPECT_EQ(m_list.Enumerate(1), 0);
    EXPECT_TRUE(m_messages.Texts().empty());
}

// Both twins show the same text, so the expected 2 is the place of twin1 itself, behind the two
// fixed sinks.
TEST_F(EndpointList, OfTwoEndpointsWithOneNameTheDefaultItselfIsChosen)
{
    Load("module-null-sink sink_name=twin1 sink_properties=device.description=Twin");
    Load("module-null-sink sink_name=twin2 sink_properties=device.description=Twin");
    ASSERT_TRUE(s_server->SetDefault("sink", "twin1"));
    EXPECT_EQ(m_list.Enumerate(1), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Speakers", "Headphones", "Twin", "Twin"}));
}

// Each sink brings a monitor source along, so the server does have sources at first; the empty
// list and the -1 show that those are left out.
TEST_F(EndpointList, RecordingListsTheSourcesWithoutMonitors)
{
    EXPECT_EQ(m_list.Enumerate(0), -1);
    EXPECT_EQ(m_list.m_nCount, 0);
    Load("module-null-source source_name=mic1 description=Microphone");
    ASSERT_TRUE(s_server->SetDefault("source", "mic1"));
    EXPECT_EQ(m_list.Enumerate(0), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Microphone"}));
}

// The two fixed sinks come first, so Many0 stands at index 2 and the last entry, index 29, is
// Many27. The default is put back at the end, before its sink is unloaded.
TEST_F(EndpointList, OnlyTheFirstThirtyEndpointsAreListed)
{
    for (int i = 0; i < 31; ++i)
        Load("module-null-sink sink_name=many" + std::to_string(i) + " sink_properties=device.description=Many" + std::to_string(i));
    ASSERT_TRUE(s_server->SetDefault("sink", "many30"));   // the 33rd: not listed, so no default
    EXPECT_EQ(m_list.Enumerate(1), -1);
    EXPECT_EQ(m_list.m_nCount, 30);
    EXPECT_EQ(m_list.m_strName[29], "Many27");
    EXPECT_TRUE(m_list.OpenEndpointVolume(29));
    ASSERT_TRUE(s_server->SetDefault("sink", "out1"));
}

// The module goes after the enumeration, so index 2 is still listed but has nothing behind it.
// Each failed call gives its own message, and index 0 still opens afterwards.
TEST_F(EndpointList, AnEndpointThatCannotBeOpenedSaysErrorOncePerSelection)
{
    std::string spare = Load("module-null-sink sink_name=spare sink_properties=device.description=Spare");
    m_list.Enumerate(1);
    ASSERT_EQ(m_list.m_nCount, 3);
    s_server->Pactl("unload-module " + spare);
    EXPECT_FALSE(m_list.OpenEndpointVolume(2));
    EXPECT_EQ(m_list.m_pEndpointVolume, nullptr);
    EXPECT_FALSE(m_list.OpenEndpointVolume(7));   // no endpoint at all there
    EXPECT_EQ(m_messages.Texts(), (std::vector<std::string>{"Error", "Error"}));
    EXPECT_TRUE(m_list.OpenEndpointVolume(0));
}

TEST(EndpointListWithoutServer, GivesAnEmptyListAndNoMessage)
{
    testsupport::MessageCapture messages;
    const char* old = std::getenv("PULSE_SERVER");
    // Copied before setenv, which may invalidate the pointer from getenv; afterwards old only
    // tells whether the variable was set. The environment belongs to the whole process, so it is
    // restored for the tests that follow.
    std::string saved = old ? old : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/pulse/native", 1);
    CAudioEndpointList list;
    EXPECT_EQ(list.Enumerate(1), -1);
    EXPECT_EQ(list.m_nCount, 0);
    EXPECT_EQ(list.m_pEnumerator, nullptr);
    EXPECT_TRUE(messages.Texts().empty());
    if (old)
        setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}
