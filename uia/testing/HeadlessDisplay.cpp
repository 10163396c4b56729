/*
 * Simulates a display server for tests. Each created window gets the next handle, counting up from
 * 1, and windows_ maps that handle to a pointer it does not own. The entry is dropped through
 * forget, which HeadlessWindow can call as a friend. The pointer, key, resize and close helpers
 * build event records and pass them to inject, which posts them on the MessageLoop to the window's
 * EventTarget and drops them for unknown handles. buttonsDown_ and pointerIn_ carry held buttons
 * and the entered window from call to call, so events get the modifiers and enter events a real
 * server would produce.
 */
#include "uia/testing/HeadlessDisplay.h"

#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/testing/HeadlessWindow.h"

namespace UIA {

HeadlessDisplay::HeadlessDisplay(MessageLoop& loop) : loop_(loop) {}

HeadlessDisplay::~HeadlessDisplay() = default;

std::unique_ptr<NativeWindow> HeadlessDisplay::createWindow(const tNativeWindowSpec& spec,
                                                            EventTarget* events) {
    // Handles start at 1, so 0 is free to mean "no window" in pointerIn_.
    const std::uintptr_t handle = nextHandle_++;
    auto window = std::make_unique<HeadlessWindow>(*this, handle, spec, events);
    // Only a pointer is kept; the caller owns the window through the returned unique_ptr.
    windows_[handle] = window.get();
    return window;
}

tRect HeadlessDisplay::frameMargins(std::uint32_t style, std::uint32_t) {
    // Every caption bit must be set; the default frame is 1 left, 24 top, 1 right and 1 bottom.
    return (style & kStyleCaption) == kStyleCaption ? captionFrame_ : tRect{};
}

bool HeadlessDisplay::isWindow(std::uintptr_t handle) {
    return windows_.count(handle) != 0;
}

HeadlessWindow* HeadlessDisplay::window(std::uintptr_t handle) {
    auto it = windows_.find(handle);
    return it == windows_.end() ? nullptr : it->second;
}

void HeadlessDisplay::forget(std::uintptr_t handle) {
    windows_.erase(handle);
    // Clearing this makes the next pointerMove into any window post an enter event first.
    if (pointerIn_ == handle)
        pointerIn_ = 0;
}

void HeadlessDisplay::inject(std::uintptr_t handle, int eventCode, std::shared_ptr<void> data) {
    HeadlessWindow* target = window(handle);
    // Events for destroyed or unknown handles are dropped without posting anything.
    if (!target)
        return;
    tMessage message;
    message.target = target->events();
    message.eventCode = eventCode;
    message.data = std::move(data);
    loop_.post(std::move(message));
}

void HeadlessDisplay::pointerMove(std::uintptr_t handle, tPoint at, unsigned modifiers) {
    // As on a display server: coming in from elsewhere enters the window first.
    if (pointerIn_ != handle) {
        pointerIn_ = handle;
        inject(
            handle, kMouseEnterEvent,
            std::make_shared<tMouseEvent>(tMouseEvent{at, kNoButton, modifiers | buttonsDown_, 0}));
    }
    inject(handle, kMouseMoveEvent,
           std::make_shared<tMouseEvent>(tMouseEvent{at, kNoButton, modifiers | buttonsDown_, 0}));
}

void HeadlessDisplay::pointerDown(std::uintptr_t handle, tPoint at, int button) {
    // The press is checked for a double click before the button is added, and the posted record
    // then includes that button in its modifiers.
    const bool doubleClick = doubleClicks_.press(button, at, nowMs_);
    buttonsDown_ |= buttonDownModifier(button);
    inject(handle, doubleClick ? kMouseDoubleClickEvent : kMouseDownEvent,
           std::make_shared<tMouseEvent>(tMouseEvent{at, button, buttonsDown_, 0}));
}

void HeadlessDisplay::pointerUp(std::uintptr_t handle, tPoint at, int button) {
    // The release record's modifiers no longer contain the released button; a left release with
    // nothing else held carries 0.
    buttonsDown_ &= ~buttonDownModifier(button);
    inject(handle, kMouseUpEvent,
           std::make_shared<tMouseEvent>(tMouseEvent{at, button, buttonsDown_, 0}));
}

void HeadlessDisplay::pointerLeave(std::uintptr_t handle) {
    if (pointerIn_ == handle)
        pointerIn_ = 0;
    // The leave event is posted even when the pointer was not in this window, and it carries a
    // default-constructed record.
    inject(handle, kMouseLeaveEvent, std::make_shared<tMouseEvent>());
}

void HeadlessDisplay::click(std::uintptr_t handle, tPoint at, int button) {
    // The virtual clock is not advanced, so all three events are timed at the current nowMs_.
    pointerMove(handle, at);
    pointerDown(handle, at, button);
    pointerUp(handle, at, button);
}

void HeadlessDisplay::keyDown(std::uintptr_t handle, int key, GP::String text, unsigned modifiers) {
    inject(handle, kKeyDownEvent,
           std::make_shared<tKeyEvent>(tKeyEvent{key, std::move(text), modifiers}));
}

void HeadlessDisplay::keyUp(std::uintptr_t handle, int key, GP::String text, unsigned modifiers) {
    inject(handle, kKeyUpEvent,
           std::make_shared<tKeyEvent>(tKeyEvent{key, std::move(text), modifiers}));
}

void HeadlessDisplay::resize(std::uintptr_t handle, tSize clientSize) {
    HeadlessWindow* target = window(handle);
    if (!target)
        return;
    // The window takes the new size before the size event is posted, so the handler already sees
    // it through the window.
    target->resizeClient(clientSize);
    inject(handle, kSizeEvent, std::make_shared<tSize>(clientSize));
}

void HeadlessDisplay::injectClose(std::uintptr_t handle) {
    // The close event's data is a bool set to true.
    inject(handle, kCloseEvent, std::make_shared<bool>(true));
}

} // namespace UIA
