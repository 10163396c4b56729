#pragma once

namespace UIA {

// Starts and stops the operating-system timer that drives the ticks.
// start() while running does nothing; stop() while stopped does nothing.
class EventTimerManagerOsBridge {
public:
    virtual ~EventTimerManagerOsBridge() = default;
    virtual void start(int periodMs) = 0;
    virtual void stop() = 0;
};

} // namespace UIA
