#pragma once

#include "gp/src/common/Clock.h"

#include <algorithm>
#include <thread>

namespace VHL2 {

// The system clock with the update's fixed waits cut short: the emulated
// keyboards come back within milliseconds, and a wait still lets the testbed
// and libusb's hot-plug thread catch up for real.
class ShortWaitClock : public GP::Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(std::min(duration, std::chrono::milliseconds(300)));
    }
};

} // namespace VHL2
