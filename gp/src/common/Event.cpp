#include "gp/src/common/Event.h"

#include <condition_variable>
#include <mutex>

namespace GP {
namespace {

// One lock and one condition for all events: waits are few and short (a USB
// request at a time), and a single condition makes "either of two" trivial.
std::mutex& eventMutex() {
    static std::mutex instance;
    return instance;
}

std::condition_variable& eventCondition() {
    static std::condition_variable instance;
    return instance;
}

} // namespace

void ManualResetEvent::set() {
    {
        std::lock_guard<std::mutex> lock(eventMutex());
        set_ = true;
    }
    eventCondition().notify_all();
}

void ManualResetEvent::reset() {
    std::lock_guard<std::mutex> lock(eventMutex());
    set_ = false;
}

bool ManualResetEvent::isSet() const {
    std::lock_guard<std::mutex> lock(eventMutex());
    return set_;
}

bool ManualResetEvent::wait(std::chrono::milliseconds timeout) const {
    return waitForEither(*this, nullptr, timeout) == eWaitResult::kFirst;
}

eWaitResult waitForEither(const ManualResetEvent& first, const ManualResetEvent* second,
                          std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(eventMutex());
    const auto fired = [&] {
        return first.set_ || (second && second->set_);
    };
    if (timeout.count() < 0)
        eventCondition().wait(lock, fired);
    else if (!eventCondition().wait_for(lock, timeout, fired))
        return eWaitResult::kTimedOut;
    return first.set_ ? eWaitResult::kFirst : eWaitResult::kSecond;
}

} // namespace GP
