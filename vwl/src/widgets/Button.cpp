/*
 * Turns pointer and key events into signals. A press or double click sets held_, starts the timer
 * with the pane's first-repeat delay and emits pressed. Each later timer tick while held emits
 * repeated and restarts at the repeat interval. Entering with a hover delay starts the same timer
 * for hoverHeld, and onTimer handles the pending hover before the repeat. A press, a leave or lost
 * capture ends the pending hover.
 */
#include "vwl/src/widgets/Button.h"

#include "vwl/src/widgets/Pane.h"

namespace VWL {

// The key flags start clear: a click does not make the button the pane's
// focus widget, whose ":focus" look the stylesheet gives.
Button::Button() = default;

// Without a pane, the delays are 5 and 1 ticks.
int Button::firstRepeatDelay() const {
    return pane() ? pane()->tickConstant(Pane::kFirstRepeatDelay) : 5;
}

int Button::repeatInterval() const {
    return pane() ? pane()->tickConstant(Pane::kRepeatInterval) : 1;
}

void Button::emit(Signal& signal, int eventCode) {
    tSignalData data{this, eventCode};
    signal(&data);
}

void Button::endPendingHover() {
    if (!hoverPending_)
        return;
    hoverPending_ = false;
    emit(hoverHeld, 0);
}

void Button::onPointerEvent(int eventCode, const tPointerEvent& event) {
    // A slot may drop the last reference to this button.
    auto keep = weak_from_this().lock();
    switch (eventCode) {
    case kPointerPressEvent:
        endPendingHover();
        held_ = true;
        startTimer(firstRepeatDelay());
        emit(pressed, eventCode);
        break;
    case kPointerReleaseEvent:
        held_ = false;
        startTimer(0);
        emit(clicked, eventCode);
        break;
    case kDoubleClickEvent:
        endPendingHover();
        held_ = true;
        startTimer(firstRepeatDelay());
        emit(pressed, eventCode);
        // pressed always comes first; the switch chooses between doubleClicked and clicked.
        emit(doubleClickSwitch_ ? doubleClicked : clicked, eventCode);
        break;
    case kPointerDragEvent: {
        tSignalData data{this, eventCode};
        dragged(&data, event.position);
        break;
    }
    case kPointerEnterEvent:
        emit(entered, eventCode);
        if (hoverDelay_ > 0) {
            hoverPending_ = true;
            startTimer(hoverDelay_);
        }
        break;
    case kPointerLeaveEvent:
        emit(left, eventCode);
        // Leaving cancels the hover without emitting hoverHeld; the timer is restarted with 0 only
        // when not held, so a held repeat keeps its timer.
        if (hoverPending_) {
            hoverPending_ = false;
            if (!held_)
                startTimer(0);
        }
        break;
    case kCaptureLostEvent:
        endPendingHover();
        held_ = false;
        startTimer(0);
        emit(cancelled, eventCode);
        break;
    default:
        break;
    }
}

bool Button::onKeyEvent(int eventCode, const tWidgetKeyEvent& event) {
    // Only the activate key going down clicks; keyMode_ 2 turns it into a double click.
    if (eventCode != kWidgetKeyEvent || event.keyCode != kActivateKey || !event.down)
        return false;
    auto keep = weak_from_this().lock();
    if (keyMode_ == 2)
        emit(doubleClicked, 0);
    else
        emit(clicked, 0);
    return true;
}

void Button::onTimer() {
    // A pending hover takes the tick instead of the repeat, and emits hoverHeld once.
    if (hoverPending_) {
        endPendingHover();
        return;
    }
    if (!held_)
        return;
    emit(repeated, 0);
    startTimer(repeatInterval());
}

} // namespace VWL
