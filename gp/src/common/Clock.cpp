/*
 * Keeps one process-wide current clock as an atomic pointer that starts at the steady-clock system
 * clock. ScopedClock swaps in another clock and puts the previous one back on destruction, so
 * nested scopes must end in reverse order. VirtualClock counts elapsed steady_clock ticks
 * atomically. sleepInterruptible uses waitServed on a thread that has a wait server, and the
 * current clock otherwise.
 */
#include "gp/src/common/Clock.h"

#include "gp/src/common/ServedWait.h"

#include <boost/thread/thread.hpp>

namespace GP {
namespace {

class SystemClock : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        // A Boost sleep is an interruption point, so interrupting the worker ends this sleep
        // early.
        boost::this_thread::sleep_for(boost::chrono::milliseconds(duration.count()));
    }
};

} // namespace

Clock& systemClock() {
    static SystemClock instance;
    return instance;
}

namespace {

std::atomic<Clock*>& current() {
    static std::atomic<Clock*> instance{&systemClock()};
    return instance;
}

} // namespace

Clock& currentClock() {
    return *current().load();
}

void sleepInterruptible(std::chrono::milliseconds duration) {
    // Only the window's thread has a server; worker threads sleep as before.
    if (hasWaitServer())
        waitServed(duration);
    else
        currentClock().sleepFor(duration);
}

Clock::TimePoint VirtualClock::now() const {
    // The elapsed ticks are counted from steady_clock's epoch, so a new VirtualClock reads the
    // epoch itself.
    return TimePoint(std::chrono::steady_clock::duration(elapsed_.load()));
}

void VirtualClock::sleepFor(std::chrono::milliseconds duration) {
    // Checking before advancing means an interrupted thread leaves without moving time. Checking
    // again after the yield catches an interrupt that arrived meanwhile.
    boost::this_thread::interruption_point();
    advance(duration);
    // Let the thread being waited for run, as a real sleep would.
    boost::this_thread::yield();
    boost::this_thread::interruption_point();
}

void VirtualClock::advance(std::chrono::milliseconds duration) {
    // Milliseconds become steady_clock ticks: 5 ms adds 5,000,000 when the tick is a nanosecond.
    elapsed_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration).count();
}

// exchange installs the new clock and returns the old one in a single atomic step.
ScopedClock::ScopedClock(Clock& clock) : previous_(current().exchange(&clock)) {}

ScopedClock::~ScopedClock() {
    current().store(previous_);
}

} // namespace GP
