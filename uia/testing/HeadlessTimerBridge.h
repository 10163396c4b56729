#pragma once

#include "uia/src/EventTimerManagerOsBridge.h"
#include "uia/src/TimerManager.h"

namespace UIA {

// The system timer of the headless backend: it never fires by itself. The
// owner of the virtual clock calls fire() for each period that passed, and a
// tick runs only while the manager has asked for the timer, as with a real one.
class HeadlessTimerBridge : public EventTimerManagerOsBridge {
public:
    explicit HeadlessTimerBridge(TimerManager& manager) : manager_(manager) {}

    void start(int periodMs) override;
    void stop() override { periodMs_ = 0; }

    bool isRunning() const { return periodMs_ > 0; }
    int period() const { return periodMs_; }
    int starts() const { return starts_; }
    // One period of the system timer; false when the timer is stopped.
    bool fire();

    // A factory for TimerManager and Application that reports the bridge it made.
    static OsBridgeFactory factory(HeadlessTimerBridge** made = nullptr);

private:
    TimerManager& manager_;
    int periodMs_ = 0;
    int starts_ = 0;
};

} // namespace UIA
