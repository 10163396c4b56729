/*
 * Drives TimerManager ticks from the UI thread's loop. start prefers a periodic deadline in the
 * loop's waiter and falls back to a timerfd watched as a source. Each expiry posts one timer
 * message that carries only this bridge's id, and dispatch resolves that id through a
 * mutex-guarded registry before calling tick. stop undoes whichever path start took and erases the
 * id, so a message still queued finds nothing.
 */
#include "uia/src/linux/EventTimerManagerLinuxBridge.h"

#include "uia/src/MessageLoop.h"
#include "uia/src/SystemTimerBridge.h"
#include "uia/src/TimerManager.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <sys/timerfd.h>
#include <unistd.h>

namespace UIA {

namespace {

std::mutex gRegistryMutex;
// Built on first use; every access holds gRegistryMutex.
std::map<unsigned, EventTimerManagerLinuxBridge*>& registry() {
    static std::map<unsigned, EventTimerManagerLinuxBridge*> pairs;
    return pairs;
}
unsigned gNextTimerId = 1;

} // namespace

std::unique_ptr<EventTimerManagerOsBridge> createSystemTimerBridge(TimerManager& manager) {
    return std::make_unique<EventTimerManagerLinuxBridge>(manager, MessageLoop::ui());
}

EventTimerManagerLinuxBridge::EventTimerManagerLinuxBridge(TimerManager& manager, MessageLoop* loop)
    : manager_(manager), loop_(loop) {}

EventTimerManagerLinuxBridge::~EventTimerManagerLinuxBridge() {
    stop();
}

void EventTimerManagerLinuxBridge::start(int periodMs) {
    // A second start while running does nothing.
    if (timerId_ != 0 || !loop_)
        return;
    // The loop's own wait keeps the period where it can: one system call per idle tick.
    periodicId_ = loop_->waiter().addPeriodic(periodMs, [this] { onDue(); });
    // A zero id means the waiter took no periodic, so a timer descriptor is used instead.
    if (periodicId_ != 0) {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        timerId_ = gNextTimerId++;
        registry()[timerId_] = this;
        return;
    }
    descriptor_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (descriptor_ < 0)
        return; // the loop's starvation check still ticks
    itimerspec period{};
    // For example, periodMs 1500 gives 1 s and 500000000 ns. it_value copies the interval because
    // a zero it_value would leave the timer disarmed.
    period.it_interval.tv_sec = periodMs / 1000;
    period.it_interval.tv_nsec = long(periodMs % 1000) * 1000000;
    period.it_value = period.it_interval;
    if (timerfd_settime(descriptor_, 0, &period, nullptr) != 0) {
        close(descriptor_);
        descriptor_ = -1;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gRegistryMutex);
        timerId_ = gNextTimerId++;
        registry()[timerId_] = this;
    }
    sourceId_ = loop_->waiter().addSource(descriptor_, [this] { onExpired(); });
}

void EventTimerManagerLinuxBridge::stop() {
    if (timerId_ == 0)
        return;
    // periodicId_ tells which path start took.
    if (periodicId_ != 0) {
        loop_->waiter().removePeriodic(periodicId_);
        periodicId_ = 0;
    } else {
        loop_->waiter().removeSource(sourceId_);
        close(descriptor_);
        descriptor_ = -1;
    }
    // Cleared so that a later start can post again; a message still queued carries the old id and
    // is ignored.
    messagePending_ = false;
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    registry().erase(timerId_);
    timerId_ = 0;
}

void EventTimerManagerLinuxBridge::onExpired() {
    // Expirations that piled up while the thread was busy make one tick, as a
    // coalesced system timer message would.
    std::uint64_t expirations;
    if (read(descriptor_, &expirations, sizeof expirations) <= 0)
        return; // nothing expired after all
    onDue();
}

void EventTimerManagerLinuxBridge::onDue() {
    if (messagePending_)
        return;
    messagePending_ = true;
    // The lambda captures the id, not this, so it stays harmless if the bridge is destroyed before
    // dispatch.
    const unsigned id = timerId_;
    tMessage message;
    message.id = kTimerMessage;
    message.wParam = id;
    message.call = [id] {
        onSystemTimer(id);
    };
    loop_->post(std::move(message));
}

EventTimerManagerLinuxBridge* EventTimerManagerLinuxBridge::find(unsigned timerId) {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    auto it = registry().find(timerId);
    return it == registry().end() ? nullptr : it->second;
}

void EventTimerManagerLinuxBridge::onSystemTimer(unsigned timerId) {
    if (EventTimerManagerLinuxBridge* bridge = find(timerId)) {
        // Cleared before tick, so the next expiry may post a new message even while this tick
        // runs.
        bridge->messagePending_ = false;
        bridge->manager_.tick();
    }
}

} // namespace UIA
