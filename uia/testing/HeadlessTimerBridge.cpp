/*
 * Records the requested period on start, runs one manager tick per fire() only while started, and
 * builds bridges through a factory that can hand the new bridge back to the caller.
 */
#include "uia/testing/HeadlessTimerBridge.h"

#include <memory>

namespace UIA {

void HeadlessTimerBridge::start(int periodMs) {
    // A second start while running keeps the first period and is not counted in starts_.
    if (isRunning())
        return;
    periodMs_ = periodMs > 0 ? periodMs : TimerManager::kBasePeriod;
    ++starts_;
}

bool HeadlessTimerBridge::fire() {
    if (!isRunning())
        return false;
    manager_.tick();
    return true;
}

OsBridgeFactory HeadlessTimerBridge::factory(HeadlessTimerBridge** made) {
    return [made](TimerManager& manager) {
        auto bridge = std::make_unique<HeadlessTimerBridge>(manager);
        if (made)
            *made = bridge.get();
        return bridge;
    };
}

} // namespace UIA
