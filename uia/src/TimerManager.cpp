/*
 * Runs every user-interface timer from one platform tick. Timers are nodes of a doubly linked list
 * sorted by descending priority; each tick subtracts the 40 ms base period from every unpaused
 * node and calls its target when the count reaches zero. A count of unpaused timers starts the OS
 * bridge on the first and stops it after the last. Removing a node during its own call is deferred
 * through busy and removeRequested until tick leaves that node.
 */
#include "uia/src/TimerManager.h"

#include "gp/src/common/Clock.h"
#include "uia/src/EventTarget.h"
#include "uia/src/Events.h"
#include "uia/src/SystemTimerBridge.h"

#include <algorithm>
#include <chrono>

namespace UIA {

std::int64_t tickClockNow() {
    using Units = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Units>(GP::currentClock().now().time_since_epoch()).count();
}

TimerManager::TimerManager(const OsBridgeFactory& bridgeFactory)
    : osBridge_(bridgeFactory ? bridgeFactory(*this) : createSystemTimerBridge(*this)) {}

TimerManager::~TimerManager() {
    osBridge_->stop();
    while (head_) {
        TimerNode* node = head_;
        head_ = node->next;
        delete node;
    }
}

int TimerManager::roundedInterval(int requestedMs) {
    // Anything up to 40 ms, zero and negative requests included, becomes one base period.
    if (requestedMs <= kBasePeriod)
        return kBasePeriod;
    // The nearest multiple; exactly half way rounds down (100 -> 80, 60 -> 40).
    int multiples = requestedMs / kBasePeriod;
    // 70 ms gives one multiple with remainder 30, which exceeds 20, so the interval is 80 ms.
    if (requestedMs % kBasePeriod > kBasePeriod / 2)
        ++multiples;
    return multiples * kBasePeriod;
}

TimerNode* TimerManager::addTimer(EventTarget* target, int requestedMs, int priority) {
    // True when timers exist but every one is paused; noteRunning then restarts the starvation
    // clock.
    const bool othersPaused = head_ != nullptr && running_ == 0;
    auto* node = new TimerNode;
    node->interval = roundedInterval(requestedMs);
    node->remaining = node->interval;
    node->priority = priority;
    node->target = target;

    TimerNode* before = head_;
    // The new node goes after every node of equal or higher priority, so equal priorities run in
    // the order they were added.
    while (before && before->priority >= priority)
        before = before->next;
    if (before) {
        node->next = before;
        node->previous = before->previous;
        if (before->previous)
            before->previous->next = node;
        else
            head_ = node;
        before->previous = node;
    } else {
        node->previous = tail_;
        if (tail_)
            tail_->next = node;
        else
            head_ = node;
        tail_ = node;
    }
    noteRunning(othersPaused);
    return node;
}

void TimerManager::unlink(TimerNode* node) {
    if (node->previous)
        node->previous->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail_ = node->previous;
    // Only an unpaused node is counted in running_, so only such a node lowers the count.
    const bool wasRunning = !node->paused;
    delete node;
    if (wasRunning)
        noteNotRunning();
}

void TimerManager::noteRunning(bool afterPause) {
    // Only the step from zero running timers to one starts the bridge.
    if (running_++ > 0)
        return;
    if (afterPause)
        restarted_ = tickClockNow();
    osBridge_->start(kBasePeriod);
}

void TimerManager::noteNotRunning() {
    if (--running_ == 0)
        osBridge_->stop();
}

void TimerManager::pauseTimer(TimerNode* timer) {
    if (!timer || timer->paused)
        return;
    timer->paused = true;
    noteNotRunning();
}

void TimerManager::resumeTimer(TimerNode* timer) {
    if (!timer || !timer->paused)
        return;
    timer->paused = false;
    timer->remaining = timer->interval;
    noteRunning(true);
}

void TimerManager::removeTimer(TimerNode* timer) {
    if (!timer)
        return;
    // busy is non-zero while tick is inside this node's call; freeing it now would leave tick
    // holding a deleted node, so the removal is only marked.
    if (timer->busy > 0) {
        timer->removeRequested = true;
        return;
    }
    unlink(timer);
}

void TimerManager::removeTimersOf(EventTarget* target) {
    for (TimerNode* node = head_; node;) {
        TimerNode* next = node->next;
        if (node->target == target) {
            // A node inside its call must not reach its target again.
            node->target = nullptr;
            removeTimer(node);
        }
        node = next;
    }
}

void TimerManager::tick() {
    lastTick_ = tickClockNow();
    TimerNode* node = head_;
    while (node) {
        if (node->paused) {
            node = node->next;
            continue;
        }
        ++node->busy;
        // With an 80 ms interval, remaining goes 80, 40, 0: the target is called on every second
        // tick.
        node->remaining -= kBasePeriod;
        if (node->remaining <= 0) {
            const int overshoot = -node->remaining;
            if (2 * overshoot > kBasePeriod) {
                // Too late for this period: skip the call and keep the phase.
                node->remaining = node->interval - overshoot;
                if (node->remaining == 0)
                    node->remaining = node->interval;
            } else {
                node->remaining = node->interval;
                if (node->target && !node->removeRequested) {
                    tTimerEvent event{node, node->interval};
                    node->target->handleEvent(kTimerEvent, &event);
                }
            }
        }
        --node->busy;
        // The follower is read only now: the call may have added or removed nodes.
        TimerNode* next = node->next;
        // busy must be back to zero, so a tick nested inside the call never frees the node that an
        // outer tick still holds.
        if (node->removeRequested && node->busy == 0)
            unlink(node);
        node = next;
    }
}

bool TimerManager::tickIfStarved() {
    // Two base periods in 100 ns units: 2 * 40 * 10000 = 800000, that is 80 ms.
    const std::int64_t starvedAfter = 2 * kBasePeriod * std::int64_t(10000);
    // Counting from the later of the last tick and the restart keeps a long stretch with all
    // timers paused from looking like starvation.
    if (tickClockNow() - std::max(lastTick_, restarted_) <= starvedAfter)
        return false;
    tick();
    return true;
}

} // namespace UIA
