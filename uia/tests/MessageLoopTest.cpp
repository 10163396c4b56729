/*
 * Tests the message loop's delivery rules by running it on the test thread with runUntil, which
 * takes a predicate and a timeout and returns whether the predicate came true. Calls posted from
 * other threads must wake the loop and run on its thread. Device interface changes queued before
 * and during the loop's life must reach listeners in order. Posting to the UI thread fails when no
 * loop exists. A starved timer tick runs ahead of posted calls but not ahead of paint events. A
 * quit request ends run(), while a nested wait leaves the quit message to the outer loop.
 */
#include "uia/src/MessageLoop.h"

#include "gp/src/common/Clock.h"
#include "gp/src/common/DeviceNotificationHelper.h"
#include "tests/support/Watchdog.h"
#include "uia/src/Application.h"
#include "uia/src/EventTarget.h"
#include "uia/src/Events.h"
#include "uia/src/TimerManager.h"
#include "uia/testing/TestApplication.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace UIA;

namespace {

// Counts timer events apart from every other event code, and returns true so each event counts as
// handled.
struct CountingTarget : EventTarget {
    int timerCalls = 0;
    int otherEvents = 0;
    bool handleEvent(int code, void*) override {
        (code == kTimerEvent ? timerCalls : otherEvents)++;
        return true;
    }
};

// One thread posts through the global postToUIThread after 20 ms and expects it to succeed because
// a loop exists. The other posts to the loop directly after 40 ms. The recorded thread id must be
// the test thread's, since that thread is the one running the loop.
TEST(MessageLoopTest, CallPostedFromAnotherThreadWakesTheLoopAndRunsOnIt) {
    MessageLoop loop;
    std::thread::id ranOn;
    bool ran = false;
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(postToUIThread([] {}));
    });
    std::thread poster2([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        loop.postCall([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, std::chrono::seconds(5)));
    // The joins come after the wait so both posters have finished before the loop and the captured
    // locals go out of scope.
    poster.join();
    poster2.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

struct InterfaceListener : GP::DeviceNotificationListener {
    std::vector<std::pair<bool, std::thread::id>> changes;
    void onInterfaceChange(bool removed, const GP::tDeviceInterfaceBroadcast&) override {
        changes.emplace_back(removed, std::this_thread::get_id());
    }
};

// The first change is posted before any MessageLoop exists, so it must be held and delivered once
// a loop runs. The removed flags are expected as false, true, false, in posting order.
TEST(MessageLoopTest, DeviceChangesReachTheirListenersOnTheLoopThreadInOrder) {
    GP::DeviceNotificationHelper& notifications = GP::DeviceNotificationHelper::instance();
    // Drains whatever earlier tests left queued, so the listener sees only the three changes
    // posted here.
    notifications.deliverPending();
    InterfaceListener listener;
    notifications.registerListener(&listener);
    // One change from before the loop existed, two from a monitor thread.
    notifications.postInterfaceChange(false, {});
    {
        // The loop gets its own scope, so it is destroyed before the listener is unregistered and
        // the results are read.
        MessageLoop loop;
        std::thread monitor([&] {
            notifications.postInterfaceChange(true, {});
            notifications.postInterfaceChange(false, {});
        });
        // The monitor is joined before the loop runs, so its changes are only queued on that
        // thread; the thread-id check below shows they are delivered on the test thread.
        monitor.join();
        EXPECT_TRUE(
            loop.runUntil([&] { return listener.changes.size() == 3; }, std::chrono::seconds(5)));
    }
    notifications.unregisterListener(&listener);
    ASSERT_EQ(listener.changes.size(), 3u);
    EXPECT_FALSE(listener.changes[0].first);
    EXPECT_TRUE(listener.changes[1].first);
    EXPECT_FALSE(listener.changes[2].first);
    for (const auto& change : listener.changes)
        EXPECT_EQ(change.second, std::this_thread::get_id());
}

TEST(MessageLoopTest, PostToUIThreadFailsWithoutALoop) {
    EXPECT_FALSE(postToUIThread([] {}));
}

// The virtual clock makes elapsed time explicit. After one tick the clock moves 100 ms, which is
// more than two 40 ms periods, so the manager is starved. A paint event is still delivered without
// a tick. A posted call is preceded by the starved tick and sees two calls. A second call made
// straight afterwards sees no further tick, because the clock has not moved.
TEST(MessageLoopTest, ApplicationMessagesRunAStarvedTickFirstOtherMessagesDoNot) {
    GP::VirtualClock clock;
    GP::ScopedClock useClock(clock);
    MessageLoop loop;
    TimerManager timers(noSystemTimer());
    CountingTarget target;
    // An interval of 0 rounds up to one base period; the priority is 0.
    TimerNode* timer = timers.addTimer(&target, 0, 0);
    timers.tick();
    ASSERT_EQ(target.timerCalls, 1);

    clock.advance(std::chrono::milliseconds(100));
    tMessage event;
    event.target = &target;
    event.eventCode = kPaintEvent;
    loop.post(event);
    EXPECT_TRUE(
        loop.runUntil([&] { return target.otherEvents == 1; }, std::chrono::seconds(1), &timers));
    // The paint event was dispatched without first running the starved tick.
    EXPECT_EQ(target.timerCalls, 1);

    int seenTicks = -1;
    loop.postCall([&] { seenTicks = target.timerCalls; });
    EXPECT_TRUE(loop.runUntil([&] { return seenTicks >= 0; }, std::chrono::seconds(1), &timers));
    // The starved tick ran before the posted call, raising the count from 1 to 2 before the lambda
    // read it.
    EXPECT_EQ(seenTicks, 2);

    // Right after a tick nothing is starved.
    seenTicks = -1;
    loop.postCall([&] { seenTicks = target.timerCalls; });
    EXPECT_TRUE(loop.runUntil([&] { return seenTicks >= 0; }, std::chrono::seconds(1), &timers));
    EXPECT_EQ(seenTicks, 2);
    timers.removeTimer(timer);
}

// Records each command id in arrival order, then passes every event on to Application.
struct RecordingApplication : Application {
    using Application::Application;
    std::vector<std::uint32_t> commands;
    bool handleEvent(int code, void* data) override {
        if (code == kCommandEvent)
            commands.push_back(*static_cast<std::uint32_t*>(data));
        return Application::handleEvent(code, data);
    }
};

// requestQuit called inside a posted call sets quitFlag at once. run() returns only after the quit
// command has been delivered, and exactly once. Afterwards the loop still accepts a posted call,
// which peekMessage finds and dispatch runs.
TEST(MessageLoopTest, RequestQuitDeliversTheQuitCommandThenEndsTheLoop) {
    MessageLoop loop;
    RecordingApplication application(loop, noSystemTimer());
    bool before = false;
    bool after = false;
    loop.postCall([&] {
        before = true;
        application.requestQuit();
        EXPECT_TRUE(application.quitFlag());
    });
    // Fails the test after 10 s if run() never returns.
    Watchdog watchdog(std::chrono::seconds(10));
    loop.run(application);
    EXPECT_TRUE(before);
    EXPECT_EQ(application.commands, std::vector<std::uint32_t>{kQuitCommand});
    loop.postCall([&] { after = true; });
    tMessage message;
    ASSERT_TRUE(loop.peekMessage(message));
    loop.dispatch(message);
    EXPECT_TRUE(after);
}

TEST(MessageLoopTest, AModalWaitLeavesTheQuitMessageToTheOuterLoop) {
    MessageLoop loop;
    RecordingApplication application(loop, noSystemTimer());
    bool modalEnded = false;
    loop.postCall([&] {
        loop.postQuit();
        // The predicate never holds, so this nested wait must time out and return false rather
        // than consume the quit. The outer run() then still finds the quit and ends.
        EXPECT_FALSE(loop.runUntil([] { return false; }, std::chrono::seconds(1)));
        modalEnded = true;
    });
    Watchdog watchdog(std::chrono::seconds(10));
    loop.run(application);
    EXPECT_TRUE(modalEnded);
}

} // namespace
