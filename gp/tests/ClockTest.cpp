/*
 * Tests the clock switch. A virtual clock installed by ScopedClock advances only through sleeps
 * and advance, and the previous clock returns when the scope ends. Sleeping on either clock can be
 * interrupted in a boost thread.
 */
#include "gp/src/common/Clock.h"

#include <boost/thread/thread.hpp>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ClockTest, VirtualTimeMovesOnlyBySleepingOrAdvancing) {
    GP::VirtualClock clock;
    GP::ScopedClock scope(clock);
    const auto start = GP::currentClock().now();
    GP::sleepInterruptible(5000ms);
    clock.advance(250ms);
    EXPECT_EQ(GP::currentClock().now() - start, 5250ms);
}

TEST(ClockTest, ScopedClockRestoresThePrevious) {
    GP::Clock* before = &GP::currentClock();
    {
        GP::VirtualClock clock;
        GP::ScopedClock scope(clock);
        EXPECT_EQ(&GP::currentClock(), &clock);
    }
    EXPECT_EQ(&GP::currentClock(), before);
    EXPECT_EQ(before, &GP::systemClock());
}

TEST(ClockTest, SleepIsAnInterruptionPointOfAWorker) {
    // Runs once with the system clock (null) and once with an owned virtual clock.
    for (GP::Clock* clock :
         {static_cast<GP::Clock*>(nullptr), static_cast<GP::Clock*>(new GP::VirtualClock)}) {
        std::unique_ptr<GP::Clock> owned(clock);
        bool interrupted = false;
        boost::thread worker([&] {
            try {
                for (;;)
                    (clock ? *clock : GP::systemClock()).sleepFor(60s);
            } catch (const boost::thread_interrupted&) {
                interrupted = true;
            }
        });
        worker.interrupt();
        // A ten-second limit keeps a broken interruption from hanging the test run.
        ASSERT_TRUE(worker.try_join_for(boost::chrono::seconds(10)));
        EXPECT_TRUE(interrupted);
    }
}

} // namespace
