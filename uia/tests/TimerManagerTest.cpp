/*
 * Tests TimerManager through a recording bridge that counts starts and stops of the system timer
 * while the test drives the ticks by hand. It covers rounding to multiples of the 40 ms base
 * period, which ticks call a timer, the contents of the timer event and priority order. It also
 * covers removal during a timer's own call, keeping the system timer running exactly while a
 * running timer exists, starvation measured on a virtual clock, and pausing and resuming. The last
 * test uses the real Linux bridge through a MessageLoop and checks that ids of stopped system
 * timers are no longer found.
 */
#include "uia/src/TimerManager.h"

#include "gp/src/common/Clock.h"
#include "uia/src/EventTarget.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/linux/EventTimerManagerLinuxBridge.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace UIA;

namespace {

// starts and stops count only real transitions, because RecordingBridge ignores a start while
// running and a stop while stopped.
struct BridgeLog {
    int starts = 0;
    int stops = 0;
    bool running = false;
};

// Counts what the manager asks of the system timer; the test runs the ticks.
class RecordingBridge : public EventTimerManagerOsBridge {
public:
    explicit RecordingBridge(BridgeLog& log) : log_(log) {}
    void start(int periodMs) override {
        // Every start must ask for the 40 ms base period.
        EXPECT_EQ(periodMs, 40);
        if (!log_.running)
            ++log_.starts;
        log_.running = true;
    }
    void stop() override {
        if (log_.running)
            ++log_.stops;
        log_.running = false;
    }

private:
    BridgeLog& log_;
};

// Appends its name for each timer event and then runs onCall if one is set. It returns false for
// other codes, so those stay unhandled.
class Recorder : public EventTarget {
public:
    Recorder(std::string name, std::vector<std::string>& calls)
        : name_(std::move(name)), calls_(calls) {}
    bool handleEvent(int code, void* data) override {
        if (code != kTimerEvent)
            return false;
        calls_.push_back(name_);
        if (onCall)
            onCall(*static_cast<tTimerEvent*>(data));
        return true;
    }
    std::function<void(const tTimerEvent&)> onCall;

private:
    std::string name_;
    std::vector<std::string>& calls_;
};

// bridge is declared before manager, so the log outlives the manager and the RecordingBridge that
// refers to it.
struct TimerManagerTest : ::testing::Test {
    BridgeLog bridge;
    TimerManager manager{[this](TimerManager&) {
        return std::make_unique<RecordingBridge>(bridge);
    }};
    std::vector<std::string> calls;

    // Which ticks (1-based) called the target, over `ticks` ticks.
    std::vector<int> ticksCalling(int requestedMs, int ticks) {
        Recorder target("t", calls);
        TimerNode* timer = manager.addTimer(&target, requestedMs, 0);
        std::vector<int> result;
        for (int i = 1; i <= ticks; ++i) {
            calls.clear();
            manager.tick();
            if (!calls.empty())
                result.push_back(i);
        }
        manager.removeTimer(timer);
        return result;
    }
};

// Results go to the nearest multiple of 40, with 40 as the floor. 59 goes to 40, and 60 lies
// halfway, so it rounds down to 40 while 61 goes to 80. 100 lies between 80 and 120 and gives 80;
// 140 gives 120 and 141 gives 160.
TEST_F(TimerManagerTest, RequestedPeriodsRoundToTheNearestBasePeriodHalfwayDown) {
    const std::pair<int, int> cases[] = {{0, 40},    {1, 40},    {40, 40},  {59, 40},
                                         {60, 40},   {61, 80},   {100, 80}, {110, 120},
                                         {120, 120}, {140, 120}, {141, 160}};
    for (auto [requested, interval] : cases)
        EXPECT_EQ(TimerManager::roundedInterval(requested), interval) << requested;
}

// A call comes every interval/40 ticks, the first one only after a full interval. 100 rounds to
// 80, giving calls on ticks 2, 4 and 6. Both 110 and 120 round to 120, giving ticks 3, 6 and 9.
TEST_F(TimerManagerTest, TimersAreCalledOnTheTicksTheirIntervalGives) {
    EXPECT_EQ(ticksCalling(1, 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ticksCalling(100, 6), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(ticksCalling(110, 7), (std::vector<int>{3, 6}));
    EXPECT_EQ(ticksCalling(120, 9), (std::vector<int>{3, 6, 9}));
}

// 100 rounds to 80, so the second tick is the first call, and the event carries the rounded
// interval rather than the requested one.
TEST_F(TimerManagerTest, TimerEventCarriesHandleAndInterval) {
    Recorder target("t", calls);
    TimerNode* timer = manager.addTimer(&target, 100, 0);
    tTimerEvent seen;
    target.onCall = [&](const tTimerEvent& event) {
        seen = event;
    };
    manager.tick();
    manager.tick();
    EXPECT_EQ(seen.timer, timer);
    EXPECT_EQ(seen.interval, 80);
    manager.removeTimer(timer);
}

// Priorities 5, 0, 0 and -10 run highest first; the two timers at 0 run in the order they were
// added.
TEST_F(TimerManagerTest, HigherPriorityRunsFirstAndEqualOnesInOrderOfAdding) {
    Recorder low("low", calls), first("first", calls), second("second", calls), high("high", calls);
    TimerNode* nodes[] = {manager.addTimer(&low, 0, -10), manager.addTimer(&first, 0, 0),
                          manager.addTimer(&second, 0, 0), manager.addTimer(&high, 0, 5)};
    manager.tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"high", "first", "second", "low"}));
    for (TimerNode* node : nodes)
        manager.removeTimer(node);
}

// self has priority 1, so it runs before next. It removes itself inside its call but stays at the
// head until the call returns, and next still runs on that tick. Afterwards next is the head, and
// the second tick calls only next.
TEST_F(TimerManagerTest, TimerRemovedInItsOwnCallGoesAfterTheCallAndTheNextStillRuns) {
    Recorder self("self", calls), next("next", calls);
    TimerNode* selfTimer = manager.addTimer(&self, 0, 1);
    TimerNode* nextTimer = manager.addTimer(&next, 0, 0);
    self.onCall = [&](const tTimerEvent& event) {
        manager.removeTimer(event.timer);
        // Still linked while its call runs.
        EXPECT_EQ(manager.head(), selfTimer);
    };
    manager.tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "next"}));
    EXPECT_EQ(manager.head(), nextTimer);
    calls.clear();
    manager.tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"next"}));
    manager.removeTimer(nextTimer);
}

// The system timer is still running during the last timer's own call and is stopped once the tick
// ends.
TEST_F(TimerManagerTest, LastTimerRemovedInItsCallStopsTheSystemTimer) {
    Recorder self("self", calls);
    manager.addTimer(&self, 0, 0);
    self.onCall = [&](const tTimerEvent& event) {
        manager.removeTimer(event.timer);
        EXPECT_TRUE(bridge.running);
    };
    manager.tick();
    EXPECT_TRUE(manager.isEmpty());
    EXPECT_FALSE(bridge.running);
}

// The second addTimer while running does not start again, and removing one of two keeps the system
// timer running. Removing the last stops it, and a later add starts it a second time.
TEST_F(TimerManagerTest, SystemTimerRunsExactlyWhileTheListIsNotEmpty) {
    Recorder a("a", calls), b("b", calls);
    EXPECT_EQ(bridge.starts, 0);
    TimerNode* first = manager.addTimer(&a, 0, 0);
    TimerNode* second = manager.addTimer(&b, 200, 0);
    EXPECT_EQ(bridge.starts, 1);
    manager.removeTimer(first);
    EXPECT_TRUE(bridge.running);
    manager.removeTimer(second);
    EXPECT_FALSE(bridge.running);
    EXPECT_EQ(bridge.stops, 1);
    manager.removeTimer(manager.addTimer(&a, 0, 0));
    EXPECT_EQ(bridge.starts, 2);
    EXPECT_EQ(bridge.stops, 2);
}

// lastTick stays 0 until the first tick, even after the clock has moved 1 s. At exactly 80 ms, two
// periods, the manager is not starved; at 81 ms tickIfStarved ticks and moves lastTick to now.
TEST_F(TimerManagerTest, LastTickIsZeroUntilTheFirstTickAndStarvationNeedsMoreThanTwoPeriods) {
    GP::VirtualClock clock;
    GP::ScopedClock useClock(clock);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(manager.lastTick(), 0);
    manager.tick();
    EXPECT_EQ(manager.lastTick(), tickClockNow());
    clock.advance(std::chrono::milliseconds(80));
    EXPECT_FALSE(manager.tickIfStarved());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(manager.tickIfStarved());
    EXPECT_EQ(manager.lastTick(), tickClockNow());
}

// Pausing first leaves second running, so the system timer keeps going and b is called once in two
// ticks (80 ms). Pausing second twice stops the system timer only once, and ticks then call
// nothing.
TEST_F(TimerManagerTest, PausedTimersAreSkippedAndTheSystemTimerRunsOnlyForRunningOnes) {
    Recorder a("a", calls), b("b", calls);
    TimerNode* first = manager.addTimer(&a, 0, 0);
    TimerNode* second = manager.addTimer(&b, 80, 0);
    manager.pauseTimer(first);
    EXPECT_TRUE(bridge.running);
    manager.tick();
    manager.tick();
    EXPECT_EQ(calls, std::vector<std::string>{"b"});

    manager.pauseTimer(second);
    manager.pauseTimer(second);
    EXPECT_FALSE(bridge.running);
    EXPECT_EQ(bridge.stops, 1);
    calls.clear();
    manager.tick();
    EXPECT_TRUE(calls.empty());

    // A resumed timer waits its whole interval, not what was left when it paused.
    manager.resumeTimer(second);
    manager.resumeTimer(first);
    EXPECT_TRUE(bridge.running);
    EXPECT_EQ(bridge.starts, 2);
    manager.tick();
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    manager.tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b"}));

    // A paused timer that is removed no longer counts as running.
    manager.pauseTimer(first);
    manager.removeTimer(first);
    manager.removeTimer(second);
    EXPECT_FALSE(bridge.running);
    // Starting a third time shows the removed paused timer no longer counts as running.
    manager.removeTimer(manager.addTimer(&a, 0, 0));
    EXPECT_EQ(bridge.starts, 3);
}

// A timer never ticked makes the first tickIfStarved tick. Five seconds after the last tick,
// resuming does not count as starved; only 81 ms after the resume does. Both ticks call a.
TEST_F(TimerManagerTest, ATimerResumedAfterALongPauseDoesNotCountAsStarved) {
    GP::VirtualClock clock;
    GP::ScopedClock useClock(clock);
    clock.advance(std::chrono::seconds(1));
    Recorder a("a", calls);
    TimerNode* timer = manager.addTimer(&a, 0, 0);
    // Never ticked: the first message ticks at once, as always.
    EXPECT_TRUE(manager.tickIfStarved());
    manager.pauseTimer(timer);
    clock.advance(std::chrono::seconds(5));
    manager.resumeTimer(timer);
    EXPECT_FALSE(manager.tickIfStarved());
    clock.advance(std::chrono::milliseconds(81));
    EXPECT_TRUE(manager.tickIfStarved());
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a"}));
    manager.removeTimer(timer);
}

// The real system timer: a timer descriptor watched by the loop.
TEST(EventTimerManagerLinuxBridgeTest, TicksThroughTheLoopAndStaleIdsAreNeverFound) {
    MessageLoop loop;
    EventTimerManagerLinuxBridge* bridge = nullptr;
    TimerManager manager([&](TimerManager& m) {
        auto created = std::make_unique<EventTimerManagerLinuxBridge>(m, &loop);
        bridge = created.get();
        return created;
    });
    std::vector<std::string> calls;
    Recorder target("t", calls);

    TimerNode* timer = manager.addTimer(&target, 0, 0);
    const unsigned firstId = bridge->timerId();
    ASSERT_NE(firstId, 0u);
    EXPECT_EQ(EventTimerManagerLinuxBridge::find(firstId), bridge);
    // Three calls through the loop show the timer descriptor firing repeatedly, not just once.
    EXPECT_TRUE(loop.runUntil([&] { return calls.size() >= 3; }, std::chrono::seconds(5)));

    manager.removeTimer(timer);
    EXPECT_EQ(bridge->timerId(), 0u);
    EXPECT_EQ(EventTimerManagerLinuxBridge::find(firstId), nullptr);

    timer = manager.addTimer(&target, 0, 0);
    const unsigned secondId = bridge->timerId();
    EXPECT_NE(secondId, firstId);
    EXPECT_EQ(EventTimerManagerLinuxBridge::find(firstId), nullptr);
    EXPECT_EQ(EventTimerManagerLinuxBridge::find(secondId), bridge);

    // A message of the stopped timer, dispatched late, ticks nothing.
    calls.clear();
    EventTimerManagerLinuxBridge::onSystemTimer(firstId);
    EXPECT_TRUE(calls.empty());
    EventTimerManagerLinuxBridge::onSystemTimer(secondId);
    EXPECT_EQ(calls.size(), 1u);
    manager.removeTimer(timer);
}

} // namespace
