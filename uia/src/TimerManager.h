#pragma once

#include "uia/src/EventTimerManagerOsBridge.h"
#include "uia/src/TimerNode.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace UIA {

class EventTarget;
class TimerManager;

using OsBridgeFactory = std::function<std::unique_ptr<EventTimerManagerOsBridge>(TimerManager&)>;

// The one periodic tick of the user interface: every timer is a multiple of
// the 40 ms base period and is counted down by the ticks.
class TimerManager {
public:
    static constexpr int kBasePeriod = 40;

    // Without a factory the manager drives itself from the system timer.
    explicit TimerManager(const OsBridgeFactory& bridgeFactory = {});
    ~TimerManager();
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;

    TimerNode* addTimer(EventTarget* target, int requestedMs, int priority);
    void removeTimer(TimerNode* timer);
    // Removes every timer of `target`, for a target that is going away.
    void removeTimersOf(EventTarget* target);
    // A paused timer is neither counted down nor called. While every timer is
    // paused the system timer is stopped: an idle program is not woken 25
    // times a second for nothing. A resumed timer runs a full interval first.
    void pauseTimer(TimerNode* timer);
    void resumeTimer(TimerNode* timer);

    void tick();
    // Runs a tick at once when more than two base periods passed since the last one.
    bool tickIfStarved();

    static int roundedInterval(int requestedMs);
    int basePeriod() const { return kBasePeriod; }
    // Time at which the last tick began, in 100 ns units; 0 until the first tick.
    std::int64_t lastTick() const { return lastTick_; }
    bool isEmpty() const { return head_ == nullptr; }
    const TimerNode* head() const { return head_; }

private:
    void unlink(TimerNode* node);
    void noteRunning(bool afterPause);
    void noteNotRunning();

    std::unique_ptr<EventTimerManagerOsBridge> osBridge_;
    std::int64_t lastTick_ = 0;
    // Ticks restart here when a timer runs again after all were paused;
    // starvation counts from then, not from the tick before the pause.
    std::int64_t restarted_ = 0;
    int running_ = 0; // timers not paused
    TimerNode* head_ = nullptr;
    TimerNode* tail_ = nullptr;
};

// The current time in the 100 ns units of lastTick.
std::int64_t tickClockNow();

} // namespace UIA
