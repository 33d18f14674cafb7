// A call asked for from other threads runs on the window thread, once for all the asks made before
// it ran, and an object that goes while its call is outstanding takes the call with it.
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ui/MainLoopCall.h"
#include "support/EventPump.h"

TEST(MainLoopCallGui, AsksFromAnotherThreadRunOnceOnTheWindowThread)
{
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::atomic<bool> onWindowThread{true};
    platform::MainLoopCall call([&] {
        onWindowThread = onWindowThread && std::this_thread::get_id() == windowThread;
        ++runs;
    });
    std::thread asker([&] {
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(call.Post());
    });
    asker.join();
    EXPECT_EQ(runs.load(), 0) << "nothing runs until the window thread's loop does";
    ASSERT_TRUE(testsupport::RunGuiLoopUntil([&] { return runs.load() > 0; }, 5000));
    testsupport::RunGuiLoopFor(100);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(onWindowThread.load());

    // Once run, the next ask makes a call of its own.
    ASSERT_TRUE(call.Post());
    ASSERT_TRUE(testsupport::RunGuiLoopUntil([&] { return runs.load() == 2; }, 5000));
}

TEST(MainLoopCallGui, AnOutstandingCallGoesWithItsObject)
{
    auto runs = std::make_shared<std::atomic<int>>(0);
    auto call = std::make_unique<platform::MainLoopCall>([runs] { ++*runs; });
    ASSERT_TRUE(call->Post());
    call.reset();
    testsupport::RunGuiLoopFor(200);
    EXPECT_EQ(runs->load(), 0);
}
