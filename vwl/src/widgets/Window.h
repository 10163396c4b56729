#pragma once

#include "uia/src/Application.h"
#include "uia/src/ChildWindow.h"
#include "uia/src/DisplayScale.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/src/TimerManager.h"
#include "vwl/src/accessibility/AccessibilityObserver.h"
#include "vwl/src/widgets/Pane.h"
#include "vwl/src/widgets/WindowPainter.h"

namespace VWL {

// A platform window and its widget pane as one object (T = StandaloneWindow or
// ChildWindow). The window's 40 ms tick drives the widget timers; requests of
// the widgets are carried out in one update and paint per message, and only
// the painted rectangles are copied to the screen. The pane and its widgets
// work in units; the window's scale turns them into device pixels, here for
// sizes and the pointer, in the canvas for painting.
template <class T> class Window : public T, public Pane {
public:
    // Posted to the window itself when a widget asks for an update.
    static constexpr int kUpdateEvent = 10100;
    static constexpr int kTimerPriority = -10;

    ~Window() override {
        this->destroy();
        noteWindowDestroyed(*this); // also when the platform never reported the window's end
        // The base's destructor drops the queued messages of this target.
    }

    bool handleEvent(int eventCode, void* data) override {
        switch (eventCode) {
        case UIA::kTimerEvent:
            tick();
            // An idle tick changes nothing: no tree walk unless a widget asked
            // or something is still waiting to be painted.
            if (updateRequested() || !invalidRegion().empty())
                update();
            if (!hasTimers() && !updateRequested() && invalidRegion().empty())
                setTicking(false);
            return true;
        case kUpdateEvent:
            update();
            return true;
        case UIA::kSizeEvent:
            if (data)
                setClientSize(UIA::toUnits(*static_cast<UIA::tSize*>(data), this->scale()));
            update();
            return true;
        case UIA::kPaintEvent:
            // The back buffer still holds what the screen lost: only copy it.
            update();
            return T::handleEvent(eventCode, data);
        case UIA::kMouseDownEvent:
        case UIA::kMouseUpEvent:
        case UIA::kMouseDoubleClickEvent:
        case UIA::kMouseMoveEvent:
        case UIA::kMouseEnterEvent:
        case UIA::kMouseLeaveEvent:
        case UIA::kMouseWheelEvent:
            if (data) {
                UIA::tMouseEvent event = *static_cast<UIA::tMouseEvent*>(data);
                event.position = UIA::toUnits(event.position, this->scale());
                handlePointerEvent(eventCode, event);
            }
            update();
            return true;
        case UIA::kKeyDownEvent:
        case UIA::kKeyUpEvent:
            if (data && handleKeyEvent(eventCode, *static_cast<UIA::tKeyEvent*>(data))) {
                update();
                return true;
            }
            update();
            return T::handleEvent(eventCode, data);
        case UIA::kFocusInEvent:
            noteWindowActivated(*this, true);
            return T::handleEvent(eventCode, data);
        case UIA::kFocusOutEvent:
            noteWindowActivated(*this, false);
            cancelCapture();
            update();
            return T::handleEvent(eventCode, data);
        case UIA::kHideEvent:
            cancelCapture();
            update();
            return T::handleEvent(eventCode, data);
        default:
            return T::handleEvent(eventCode, data);
        }
    }

    // Runs the update pass, paints what it invalidated and copies it to the screen.
    void update() {
        scheduled_.store(false);
        if (!this->isCreated())
            return;
        runUpdatePass();
        if (invalidRegion().empty())
            return;
        UIA::BackBuffer* buffer = this->backBuffer();
        if (!buffer) {
            setTicking(true); // a later tick tries again
            return;
        }
        painter_.paint(*this, *buffer, this->scale());
        this->present();
    }

    const WindowPainter& painter() const { return painter_; }

protected:
    void onCreated() override {
        T::onCreated();
        setClientSize(UIA::toUnits(T::clientSize(), this->scale()));
        if (UIA::Application* application = UIA::Application::current())
            timer_ = application->timerManager().addTimer(this, 0, kTimerPriority);
        invalidateAll();
        // Requests made before the window existed found no window to paint.
        onUpdateRequested();
        noteWindowCreated(*this, *this, this->title());
    }
    void onDestroyed() override {
        noteWindowDestroyed(*this);
        if (timer_)
            if (UIA::Application* application = UIA::Application::current())
                application->timerManager().removeTimer(timer_);
        timer_ = nullptr;
        T::onDestroyed();
    }
    void onTimerStarted() override { setTicking(true); }
    void onUpdateRequested() override {
        // One posted message carries every request made until it is handled.
        if (scheduled_.exchange(true))
            return;
        if (UIA::MessageLoop* loop = UIA::MessageLoop::ui()) {
            UIA::tMessage message;
            message.target = this;
            message.eventCode = kUpdateEvent;
            loop->post(std::move(message));
        }
    }

private:
    // Ticks are paused while no widget timer runs and nothing waits to be
    // painted; requests come as messages, so an idle window does not wake.
    void setTicking(bool ticking) {
        UIA::Application* application = UIA::Application::current();
        if (!timer_ || !application)
            return;
        if (ticking)
            application->timerManager().resumeTimer(timer_);
        else
            application->timerManager().pauseTimer(timer_);
    }

    UIA::TimerNode* timer_ = nullptr;
    std::atomic<bool> scheduled_{false};
    WindowPainter painter_;
};

using StandaloneWidgetWindow = Window<UIA::StandaloneWindow>;
using ChildWidgetWindow = Window<UIA::ChildWindow>;

} // namespace VWL
