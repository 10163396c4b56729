/*
 * Covers DoubleClickDetector's interval, distance and button rules, and the event lines the
 * headless display posts when a test injects pointer and key input. It also covers resizing a
 * headless window, and HeadlessTimerBridge following the timer manager's starts and stops.
 * Recorder turns every delivered event into a text line.
 */
#include "uia/src/DoubleClickDetector.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/src/TimerManager.h"
#include "uia/testing/HeadlessSession.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace UIA;

namespace {

TEST(DoubleClickDetector, TheSameButtonSoonAndNearCompletesADoubleClick) {
    struct Case {
        const char* what;
        int button;
        tPoint at;
        std::int64_t time;
        bool doubleClick;
    };
    // Each case follows a first left press at (10, 10), time 1000.
    const Case cases[] = {
        {"again at once", kLeftButton, {10, 10}, 1000, true},
        {"at the interval's end", kLeftButton, {10, 10}, 1500, true},
        {"too late", kLeftButton, {10, 10}, 1501, false},
        {"at the distance's end", kLeftButton, {14, 6}, 1100, true},
        {"too far", kLeftButton, {15, 10}, 1100, false},
        {"another button", kRightButton, {10, 10}, 1100, false},
        {"a clock that went back", kLeftButton, {10, 10}, 900, false},
    };
    // An interval ending 500 ms after the first press: 1500 passes and 1501 fails. Offsets of 4 on
    // both axes at (14,6) pass, while 5 on one axis at (15,10) fails.
    for (const Case& c : cases) {
        DoubleClickDetector detector;
        EXPECT_FALSE(detector.press(kLeftButton, {10, 10}, 1000));
        EXPECT_EQ(detector.press(c.button, c.at, c.time), c.doubleClick) << c.what;
    }
    DoubleClickDetector detector;
    detector.press(kLeftButton, {0, 0}, 0);
    EXPECT_TRUE(detector.press(kLeftButton, {0, 0}, 10));
    EXPECT_FALSE(detector.press(kLeftButton, {0, 0}, 20)); // a third press starts over
}

struct Recorder : StandaloneWindow {
    std::vector<std::string> events;
    bool handleEvent(int code, void* data) override {
        std::string line = std::to_string(code);
        if (code >= kMouseDownEvent && code <= kMouseWheelEvent && data) {
            const auto& m = *static_cast<tMouseEvent*>(data);
            line += " " + std::to_string(m.position.x) + "," + std::to_string(m.position.y) + " b" +
                    std::to_string(m.button) + " m" + std::to_string(m.modifiers);
        } else if ((code == kKeyDownEvent || code == kKeyUpEvent) && data) {
            line += " k" + std::to_string(static_cast<tKeyEvent*>(data)->key);
        } else if (code == kSizeEvent && data) {
            const auto& s = *static_cast<tSize*>(data);
            line += " " + std::to_string(s.width) + "x" + std::to_string(s.height);
        }
        events.push_back(line);
        return StandaloneWindow::handleEvent(code, data);
    }
};

// The base classes are built before members, so the session's loop and display exist before
// window, and window is destroyed before the session.
struct HeadlessInputTest : ::testing::Test, HeadlessSession {
    Recorder window;

    void SetUp() override {
        tWindowCreateParams params;
        params.flags = kSizeGiven | kSizeIsClientSize;
        params.right = 100;
        params.bottom = 50;
        ASSERT_TRUE(window.create(params, kFramelessWindow, 0));
    }
    void TearDown() override { window.destroy(); }
};

// click at 5,6 is followed 100 ms later by a press at 6,6, one pixel away and inside the interval,
// which becomes the double-click press. advanceTime(1000) then takes the right-button press out of
// the interval. The lines match DisplayContractTest's list for the same actions, plus the leave.
TEST_F(HeadlessInputTest, TypedInputArrivesAsTheX11BackendPostsIt) {
    const std::uintptr_t h = window.handle();
    display.click(h, {5, 6});
    display.advanceTime(100);
    display.pointerDown(h, {6, 6}); // completes a double click
    display.pointerUp(h, {6, 6});
    display.advanceTime(1000);
    display.pointerDown(h, {6, 6}, kRightButton);
    display.pointerMove(h, {7, 8});
    display.pointerUp(h, {7, 8}, kRightButton);
    display.pointerLeave(h);
    display.keyDown(h, kKeyReturn);
    display.keyUp(h, kKeyReturn);
    pump();
    const std::vector<std::string> expected = {
        "114 5,6 b0 m0", "113 5,6 b0 m0", "110 5,6 b1 m8",  "111 5,6 b1 m0",
        "112 6,6 b1 m8", "111 6,6 b1 m0", "110 6,6 b3 m32", "113 7,8 b0 m32",
        "111 7,8 b3 m0", "115 0,0 b0 m0", "120 k13",        "121 k13",
    };
    EXPECT_EQ(window.events, expected);
}

TEST_F(HeadlessInputTest, AResizeRemakesTheBackBufferAndPostsTheNewSize) {
    // The screen is painted with the whole buffer first, so the part kept by resizeClient can be
    // seen.
    HeadlessWindow& native = *display.window(window.handle());
    native.backBuffer().fill({0, 0, 100, 50}, 0xFF112233);
    native.backBuffer().damageAll();
    native.present();
    display.resize(window.handle(), {120, 40});
    EXPECT_EQ(native.clientSize(), (tSize{120, 40}));
    EXPECT_EQ(native.backBuffer().width(), 120);
    EXPECT_EQ(native.backBuffer().height(), 40);
    EXPECT_FALSE(native.backBuffer().hasDamage());
    // 99,39 lies inside both 100x50 and 120x40, so it keeps the old colour. 119,0 is past the old
    // width and starts at 0.
    EXPECT_EQ(native.screenPixel(99, 39), 0xFF112233u); // the screen keeps what fits
    EXPECT_EQ(native.screenPixel(119, 0), 0u);
    pump();
    // resize queued exactly one event, the size event carrying 120x40.
    EXPECT_EQ(window.events, (std::vector<std::string>{"101 120x40"}));
}

struct CountingTarget : EventTarget {
    int ticks = 0;
    // ++ticks is at least 1 after the increment, so each timer event is reported as handled.
    bool handleEvent(int code, void*) override { return code == kTimerEvent && ++ticks; }
};

TEST(HeadlessTimerBridge, TicksOnlyWhileTheManagerWantsTheTimer) {
    HeadlessTimerBridge* bridge = nullptr;
    // The factory sets bridge while TimerManager is constructed, before any timer exists. With no
    // timer the bridge is stopped, so fire returns false.
    TimerManager timers(HeadlessTimerBridge::factory(&bridge));
    ASSERT_NE(bridge, nullptr);
    EXPECT_FALSE(bridge->fire());
    CountingTarget target;
    // Adding the first timer starts the bridge, and its period reads as kBasePeriod.
    TimerNode* node = timers.addTimer(&target, 0, 0);
    EXPECT_TRUE(bridge->isRunning());
    EXPECT_EQ(bridge->period(), TimerManager::kBasePeriod);
    EXPECT_TRUE(bridge->fire());
    EXPECT_TRUE(bridge->fire());
    EXPECT_EQ(target.ticks, 2);
    // Removing the only timer stops the bridge. Adding one again starts it a second time, which
    // starts() counts.
    timers.removeTimer(node);
    EXPECT_FALSE(bridge->isRunning());
    EXPECT_FALSE(bridge->fire());
    timers.addTimer(&target, 0, 0);
    EXPECT_EQ(bridge->starts(), 2);
}

} // namespace
