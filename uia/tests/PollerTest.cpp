#include "uia/src/linux/Poller.h"

#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace UIA;

namespace {

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(ends), 0); }
    ~Pipe() {
        close(ends[0]);
        close(ends[1]);
    }
    void fill() { ASSERT_EQ(write(ends[1], "x", 1), 1); }
};

} // namespace

// Each source of a readable descriptor runs once per wait, also when a
// descriptor is watched twice (which the kernel's registration refuses) and
// after other sources came and went; a removed source never runs.
TEST(PollerTest, ReadySourcesRunTheirHandlersRemovedOnesDoNot) {
    Watchdog watchdog(std::chrono::seconds(10));
    struct tCase {
        const char* name;
        bool sameDescriptorTwice;
    } cases[] = {{"one source a descriptor", false}, {"one descriptor two sources", true}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        Poller poller;
        MessageWaiter& waiter = poller; // the default arguments are the interface's
        Pipe ready, removed;
        int first = 0, second = 0, gone = 0;
        waiter.addSource(ready.ends[0], [&] { ++first; });
        const int goneId = waiter.addSource(removed.ends[0], [&] { ++gone; });
        waiter.addSource(c.sameDescriptorTwice ? ready.ends[0] : removed.ends[0],
                         [&] { ++second; });
        poller.removeSource(goneId);
        ready.fill();
        removed.fill();
        EXPECT_TRUE(poller.wait(1000));
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(gone, 0);
    }
}

TEST(PollerTest, AWakeFromAnotherThreadEndsAnEndlessWaitAndIsConsumed) {
    Watchdog watchdog(std::chrono::seconds(10));
    Poller poller;
    std::thread waker([&] { poller.wake(); });
    EXPECT_TRUE(poller.wait(-1));
    waker.join();
    // The wake was read: the next wait times out.
    EXPECT_FALSE(poller.wait(0));
}

TEST(PollerTest, APeriodicCallBoundsTheWait) {
    Watchdog watchdog(std::chrono::seconds(10));
    Poller poller;
    int calls = 0;
    poller.addPeriodic(20, [&] { ++calls; });
    EXPECT_TRUE(poller.wait(-1));
    EXPECT_EQ(calls, 1);
}
