#pragma once

#include "uia/src/MessageLoop.h"
#include "uia/src/TimerManager.h"
#include "uia/testing/HeadlessDisplay.h"
#include "uia/testing/HeadlessTimerBridge.h"
#include "uia/testing/HeadlessWindow.h"

namespace UIA {

// Everything a test needs to run windows without a display server: a message
// loop, the headless display as the current display for the session's
// lifetime (the one before it comes back after), and a system timer that fires only when the test
// ticks. Windows and applications made on it must be gone before it is.
class HeadlessSession {
public:
    HeadlessSession();
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // For the session's Application: its system timer is the one tick() fires.
    OsBridgeFactory timerFactory() { return HeadlessTimerBridge::factory(&timer); }

    // Dispatches what is queued, without waiting for more.
    void pump();
    // One period of the system timer (a window tick), then what it queued.
    void tick(int count = 1);

    HeadlessWindow& native(std::uintptr_t handle) { return *display.window(handle); }

    MessageLoop loop;
    HeadlessDisplay display{loop};
    HeadlessTimerBridge* timer = nullptr;

private:
    Display* previous_;
};

} // namespace UIA
