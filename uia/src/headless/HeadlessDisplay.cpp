/*
 * Display without a screen: windows are HeadlessWindow objects kept in a map under handles from a
 * counter, and events are injected by posting messages for a window's event target to the given
 * loop, as a platform would deliver them.
 */
#include "uia/src/headless/HeadlessDisplay.h"

#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/headless/HeadlessWindow.h"

namespace UIA {

HeadlessDisplay::HeadlessDisplay(MessageLoop& loop) : loop_(loop) {}

HeadlessDisplay::~HeadlessDisplay() = default;

std::unique_ptr<NativeWindow> HeadlessDisplay::createWindow(const tNativeWindowSpec& spec,
                                                            EventTarget* events) {
    // The counter only grows, so a handle is not issued twice and a forgotten handle stays unknown
    // to isWindow.
    const std::uintptr_t handle = nextHandle_++;
    auto window = std::make_unique<HeadlessWindow>(*this, handle, spec, events);
    windows_[handle] = window.get();
    return window;
}

tRect HeadlessDisplay::frameMargins(std::uint32_t style, std::uint32_t) {
    // Only a style with all caption bits gets the configured frame; any other is frameless, and
    // the extended style is ignored.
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
}

void HeadlessDisplay::inject(std::uintptr_t handle, int eventCode, std::shared_ptr<void> data) {
    HeadlessWindow* target = window(handle);
    // Events for an unknown or forgotten handle are dropped.
    if (!target)
        return;
    tMessage message;
    message.target = target->events();
    message.eventCode = eventCode;
    message.data = std::move(data);
    loop_.post(std::move(message));
}

void HeadlessDisplay::injectClose(std::uintptr_t handle) {
    // The true value is the close permission that WindowBase reads, so an injected close destroys
    // the window unless a handler vetoes it.
    inject(handle, kCloseEvent, std::make_shared<bool>(true));
}

} // namespace UIA
