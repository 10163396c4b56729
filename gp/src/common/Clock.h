#pragma once

#include <atomic>
#include <chrono>

namespace GP {

// Where the program's fixed waits get their time. The program runs on the
// system clock; tests that drive whole updates substitute a virtual one so that
// seconds of waiting pass at once.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // An interruption point of a Boost thread: a worker that is being stopped leaves here.
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
};

Clock& systemClock();
Clock& currentClock();

// Sleeps on the current clock; an interruption point of the worker thread.
void sleepInterruptible(std::chrono::milliseconds duration);

// Time moves only when a thread sleeps on it or a test advances it.
class VirtualClock : public Clock {
public:
    TimePoint now() const override;
    void sleepFor(std::chrono::milliseconds duration) override;
    void advance(std::chrono::milliseconds duration);

private:
    std::atomic<std::chrono::steady_clock::rep> elapsed_{0};
};

// Makes `clock` the current clock for the lifetime of this object.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

} // namespace GP
