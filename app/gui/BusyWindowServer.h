#pragma once

#include "gp/src/common/Clock.h"
#include "gp/src/common/ServedWait.h"
#include "uia/src/MessageLoop.h"

#include <chrono>
#include <functional>

namespace UIA {
class EventTarget;
}

// Keeps the main window answering while the window's thread waits inside a
// handler (the keyboard's restart after the detach, the missing keyboard after
// the update, the quit guard's join): the display still answers the window
// manager's pings, exposed areas are repainted and animations that are shown
// keep turning; clicks and keys are dropped, and everything else (the close
// box, commands, timers, device notices) waits in order for the loop that runs
// once the handler has returned. No handler of the program runs meanwhile.
class BusyWindowServer {
public:
    // `update` repaints what the widgets asked for; `busyTick` runs once per
    // window tick before it.
    BusyWindowServer(UIA::MessageLoop& loop, const UIA::EventTarget& window,
                     std::function<void()> update, std::function<void()> busyTick);

    // Which of the queued messages may run during a wait.
    static UIA::MessageLoop::eTriage triage(const UIA::tMessage& message,
                                            const UIA::EventTarget& window);

private:
    void serve(std::chrono::milliseconds upTo);

    UIA::MessageLoop& loop_;
    const UIA::EventTarget& window_;
    std::function<void()> update_;
    std::function<void()> busyTick_;
    GP::Clock::TimePoint lastTick_{};
    GP::ScopedWaitServer installed_;
};
