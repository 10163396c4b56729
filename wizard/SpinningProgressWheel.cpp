/*
 * While running, each odd-numbered timer call moves the "step" attribute through S0 to S11 and
 * back to S0; start resets the counters and stop only pauses the wheel.
 */
#include "wizard/SpinningProgressWheel.h"

#include <string>

void SpinningProgressWheel::onTimer() {
    if (!running_)
        return;
    const int before = count_++;
    // count_ is read before it is incremented, so the first call does nothing and the second
    // advances.
    if (before % 2 == 0)
        return;
    step_ = (step_ + 1) % 12;
    setAttribute("step", GP::fromUtf8("S" + std::to_string(step_)));
}

void SpinningProgressWheel::start() {
    count_ = 0;
    step_ = 0;
    running_ = true;
}

void SpinningProgressWheel::stop() {
    running_ = false;
}
