#pragma once

#include "uia/src/EventTimerManagerOsBridge.h"

namespace UIA {

class MessageLoop;
class TimerManager;

// The system timer: a periodic deadline of the UI thread's wait (a timer
// descriptor where the waiter has none) watched by the UI thread's loop. Its
// expiry is posted as a timer message carrying the timer id; the id is looked
// up in a process-wide registry when the message is dispatched, so a message
// of a timer stopped in the meantime finds nothing and is ignored. Ids are
// never reused.
class EventTimerManagerLinuxBridge : public EventTimerManagerOsBridge {
public:
    EventTimerManagerLinuxBridge(TimerManager& manager, MessageLoop* loop);
    ~EventTimerManagerLinuxBridge() override;

    void start(int periodMs) override;
    void stop() override;

    unsigned timerId() const { return timerId_; }
    static EventTimerManagerLinuxBridge* find(unsigned timerId);
    // What the loop does with a timer message.
    static void onSystemTimer(unsigned timerId);

private:
    void onExpired();
    void onDue();

    TimerManager& manager_;
    MessageLoop* loop_;
    unsigned timerId_ = 0;
    int descriptor_ = -1;
    int sourceId_ = 0;
    int periodicId_ = 0;
    // One timer message at a time waits in the queue, as the system's own would.
    bool messagePending_ = false;
};

} // namespace UIA
