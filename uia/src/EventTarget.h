#pragma once

namespace UIA {

// The base of everything that receives user-interface events: the application,
// windows and widgets.
class EventTarget {
public:
    virtual ~EventTarget();
    // Returns whether the event was handled; `data` points at the event's record.
    virtual bool handleEvent(int eventCode, void* data);
    // Kept so that derived classes can rely on the slot; nothing to do here.
    virtual void onDetached();
};

} // namespace UIA
