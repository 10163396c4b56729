#pragma once

#include <functional>
#include <memory>

namespace UIA {

class ForeignLoop;

// How the loop sleeps: on every source of the thread at once, until one of
// them is ready or another thread wakes it. Sources are descriptors of the
// platform (the display connection, the system timer, the instance socket).
class MessageWaiter {
public:
    using Handler = std::function<void()>;
    using PendingCheck = std::function<bool()>;

    virtual ~MessageWaiter() = default;

    // `onReady` runs on the loop's thread when `descriptor` is readable, or
    // without waiting when `hasPending` says data is already buffered.
    virtual int addSource(int descriptor, Handler onReady, PendingCheck hasPending = {}) = 0;
    virtual void removeSource(int sourceId) = 0;
    // `onDue` runs on the loop's thread once per `periodMs`, periods missed
    // while the thread was busy making one call; waits end when it is due, so
    // a periodic timer costs no descriptor. 0 when the waiter has no such service.
    virtual int addPeriodic(int periodMs, Handler onDue) {
        (void)periodMs;
        (void)onDue;
        return 0;
    }
    virtual void removePeriodic(int periodicId) { (void)periodicId; }
    // Serves `loop` (not owned) in every wait from now on; nullptr ends that.
    // False when the waiter cannot serve another loop.
    virtual bool setForeignLoop(ForeignLoop* loop) {
        (void)loop;
        return false;
    }
    // Waits up to `timeoutMs` (negative: without limit) and runs the handlers of
    // the ready sources. Returns false when the time ran out with nothing ready.
    virtual bool wait(int timeoutMs) = 0;
    // Ends a wait in progress, or the next one; safe from any thread.
    virtual void wake() = 0;
};

// The platform's waiter.
std::unique_ptr<MessageWaiter> createMessageWaiter();

} // namespace UIA
