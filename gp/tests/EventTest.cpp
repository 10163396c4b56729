/*
 * Tests ManualResetEvent, which stays signalled until reset, and waitForEither, which waits on one
 * or two events and reports which fired or that time ran out.
 */
#include "gp/src/common/Event.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using GP::eWaitResult;
using GP::ManualResetEvent;

TEST(EventTest, ManualResetStaysSetUntilReset) {
    ManualResetEvent event;
    // A zero timeout only polls the current state.
    EXPECT_FALSE(event.wait(0ms));
    event.set();
    EXPECT_TRUE(event.wait(0ms));
    EXPECT_TRUE(event.wait(0ms));
    event.reset();
    EXPECT_FALSE(event.wait(10ms));
}

TEST(EventTest, WaitForEitherReportsWhichFired) {
    ManualResetEvent done, cancel;
    EXPECT_EQ(GP::waitForEither(done, &cancel, 5ms), eWaitResult::kTimedOut);
    EXPECT_EQ(GP::waitForEither(done, nullptr, 5ms), eWaitResult::kTimedOut);

    std::thread canceller([&] {
        std::this_thread::sleep_for(20ms);
        cancel.set();
    });
    // A negative timeout waits until an event fires; here the other thread sets cancel after 20
    // ms.
    EXPECT_EQ(GP::waitForEither(done, &cancel, std::chrono::milliseconds(-1)),
              eWaitResult::kSecond);
    canceller.join();

    done.set();
    // cancel is still set, since nothing reset it, yet the first event is reported when both are
    // set.
    EXPECT_EQ(GP::waitForEither(done, &cancel, 0ms), eWaitResult::kFirst);
}

TEST(EventTest, SetFromAnotherThreadWakesAWaiter) {
    ManualResetEvent done;
    std::thread setter([&] { done.set(); });
    EXPECT_TRUE(done.wait(5000ms));
    setter.join();
}

} // namespace
