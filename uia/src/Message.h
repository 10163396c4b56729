#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace UIA {

class EventTarget;

// Message numbers. Those from kFirstApplicationMessage to kLastApplicationMessage
// are the program's own; the loop checks for a starved tick before each of them.
enum eMessage : std::uint32_t {
    kEventMessage = 0,        // an event for `target`: eventCode and data
    kQuitMessage = 0x0012,    // ends the loop
    kCommandMessage = 0x0111, // command id in wParam, delivered as kCommandEvent
    kTimerMessage = 0x0113,   // the system timer fired; `call` runs the tick
    kFirstApplicationMessage = 0x0400,
    kCallMessage = 0x0400, // `call` runs on the UI thread
    kLastApplicationMessage = 0x7FFF,
};

struct tMessage {
    std::uint32_t id = kEventMessage;
    EventTarget* target = nullptr;
    int eventCode = 0;
    std::shared_ptr<void> data; // the event's record, kept alive until dispatched
    std::uintptr_t wParam = 0;
    std::function<void()> call;
};

inline bool isApplicationMessage(std::uint32_t id) {
    return id >= kFirstApplicationMessage && id <= kLastApplicationMessage;
}

} // namespace UIA
