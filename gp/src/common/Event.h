#pragma once

#include <chrono>

namespace GP {

enum class eWaitResult { kFirst, kSecond, kTimedOut };

class ManualResetEvent;

// Waits for whichever of the two events is set first; `second` may be null.
// When both are set, the first wins. A negative time-out waits without limit.
eWaitResult waitForEither(const ManualResetEvent& first, const ManualResetEvent* second,
                          std::chrono::milliseconds timeout);

// A manual-reset event: once set, every wait returns at once until it is reset.
// Safe to set, reset and wait from any thread.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void set();
    void reset();
    bool isSet() const;

    // True when the event is set, false when the time-out ran out first.
    // A negative time-out waits without limit.
    bool wait(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1)) const;

private:
    friend eWaitResult waitForEither(const ManualResetEvent&, const ManualResetEvent*,
                                     std::chrono::milliseconds);
    bool set_;
};

} // namespace GP
