/*
 * Serves the window while its thread waits: serve, handed to installed_, lets the loop run only
 * the messages triage accepts for this window, then runs busyTick at most once per window tick and
 * update after every pass.
 */
#include "app/gui/BusyWindowServer.h"

#include "uia/src/Events.h"
#include "vwl/src/widgets/Window.h"

namespace {

// The window tick, as the timer manager's base period gives it.
constexpr std::chrono::milliseconds kTick(40);

} // namespace

BusyWindowServer::BusyWindowServer(UIA::MessageLoop& loop, const UIA::EventTarget& window,
                                   std::function<void()> update, std::function<void()> busyTick)
    : loop_(loop), window_(window), update_(std::move(update)), busyTick_(std::move(busyTick)),
      installed_([this](std::chrono::milliseconds upTo) { serve(upTo); }) {}

UIA::MessageLoop::eTriage BusyWindowServer::triage(const UIA::tMessage& message,
                                                   const UIA::EventTarget& window) {
    using eTriage = UIA::MessageLoop::eTriage;
    // Only plain events aimed at this window are sorted; calls and messages for other targets stay
    // queued.
    if (message.id != UIA::kEventMessage || message.target != &window || message.call)
        return eTriage::kKeep;
    switch (message.eventCode) {
    case UIA::kPaintEvent:
    case UIA::kSizeEvent:
    case UIA::kMoveEvent:
    case UIA::kShowEvent:
    case VWL::StandaloneWidgetWindow::kUpdateEvent:
        return eTriage::kServe;
    case UIA::kMouseDownEvent:
    case UIA::kMouseUpEvent:
    case UIA::kMouseDoubleClickEvent:
    case UIA::kMouseMoveEvent:
    case UIA::kMouseEnterEvent:
    case UIA::kMouseLeaveEvent:
    case UIA::kMouseWheelEvent:
    case UIA::kKeyDownEvent:
    case UIA::kKeyUpEvent:
        // Input given while the window could not act on it does nothing later either.
        return eTriage::kDrop;
    default:
        return eTriage::kKeep;
    }
}

void BusyWindowServer::serve(std::chrono::milliseconds upTo) {
    // upTo bounds how long this pass may serve the loop, in milliseconds.
    loop_.serveRestricted(int(upTo.count()), [this](const UIA::tMessage& message) {
        return triage(message, window_);
    });
    const GP::Clock::TimePoint now = GP::currentClock().now();
    // lastTick_ starts at the clock's zero, so the first pass ticks at once; after that a pass 25
    // ms after the last tick skips busyTick.
    if (now - lastTick_ >= kTick) {
        lastTick_ = now;
        if (busyTick_)
            busyTick_();
    }
    if (update_)
        update_();
}
