#pragma once

namespace UIA {

class EventTarget;

// One registered timer; the handle that addTimer returns.
struct TimerNode {
    int interval = 0;  // ms, a multiple of the base period
    int remaining = 0; // ms until the next call
    int priority = 0;  // higher runs first
    EventTarget* target = nullptr;
    int busy = 0; // tick runs currently inside this node's call
    bool removeRequested = false;
    bool paused = false;
    TimerNode* previous = nullptr;
    TimerNode* next = nullptr;
};

} // namespace UIA
