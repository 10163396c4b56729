#pragma once

#include "vwl/src/widgets/Bar.h"

// The busy wheel: turns by one of its twelve picture frames on every second
// tick while it runs, by setting its "step" attribute.
class SpinningProgressWheel : public VWL::Bar {
public:
    SpinningProgressWheel() = default;

    void onTimer() override;

    // Shown: counters reset and running. Hidden: stopped.
    void start();
    void stop();

    bool running() const { return running_; }
    int count() const { return count_; }
    int step() const { return step_; }

private:
    bool running_ = false;
    int count_ = 0;
    int step_ = 0;
};
