/*
 * Routes window mouse and key events to widgets. A left press finds its target by hit testing,
 * makes it the pressed and input widget, gives it the focus when it takes keys, and holds capture
 * until release or cancelCapture; moves during capture become drag events for the pressed widget.
 * Hover, pressed, focus and input are raw pointers, so forget must run for each widget that leaves
 * the pane.
 */
#include "vwl/src/widgets/PointerRouter.h"

#include "vwl/src/widgets/Pane.h"
#include "vwl/src/widgets/Widget.h"

namespace VWL {

namespace {

// Topmost first: the children in reverse paint order before the widget itself.
Widget* hit(Widget& widget, UIA::tPoint point) {
    // A widget failing any of these tests hides its whole subtree, since its children are not
    // searched.
    if (!widget.isVisible() || !widget.isEffectivelyVisible() ||
        !widget.visibleRect().contains(point))
        return nullptr;
    const auto& order = widget.paintOrder();
    // Reverse paint order tries the highest z-index first; excluded children are not searched at
    // all.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (!(*it)->isExcluded())
            if (Widget* found = hit(**it, point))
                return found;
    return &widget;
}

} // namespace

Widget* PointerRouter::hitTest(UIA::tPoint point) const {
    Widget* root = pane_.rootWidget().get();
    return root ? hit(*root, point) : nullptr;
}

Widget* PointerRouter::targetAt(UIA::tPoint point) const {
    // What lies on a button (its labels and panels) is part of it: a press
    // there is the button's.
    Widget* top = hitTest(point);
    for (Widget* w = top; w; w = w->parentWidget())
        if (w->takesPointer())
            return w;
    // When no widget on the chain takes the pointer, the topmost hit widget itself is the target.
    return top;
}

void PointerRouter::send(Widget* widget, int widgetEvent, const UIA::tMouseEvent& event) {
    if (!widget)
        return;
    tPointerEvent e;
    e.windowPosition = event.position;
    // Local coordinates: a press at window (120,40) on a widget at (100,30) arrives at (20,10).
    e.position = {event.position.x - widget->windowPosition().x,
                  event.position.y - widget->windowPosition().y};
    e.button = event.button;
    e.modifiers = event.modifiers;
    // Keep the widget alive while it handles the event, whatever its slots do.
    std::shared_ptr<Widget> keep = widget->weak_from_this().lock();
    widget->onPointerEvent(widgetEvent, e);
}

void PointerRouter::setHover(Widget* widget, const UIA::tMouseEvent& event) {
    if (widget == hover_)
        return;
    Widget* old = hover_;
    // hover_ changes before leave and enter are sent, so both handlers already see the new hover
    // widget.
    hover_ = widget;
    if (old) {
        old->requestRepaint();
        send(old, kPointerLeaveEvent, event);
    }
    if (widget) {
        widget->requestRepaint();
        send(widget, kPointerEnterEvent, event);
    }
}

void PointerRouter::press(int widgetEvent, const UIA::tMouseEvent& event) {
    Widget* target = targetAt(event.position);
    setHover(target, event);
    // A disabled target still gets the hover but is neither pressed nor focused.
    if (!target || !target->isEnabled())
        return;
    pressed_ = input_ = target;
    if (target->takesKeys())
        setFocus(target);
    target->requestRepaint();
    send(target, widgetEvent, event);
}

void PointerRouter::release(const UIA::tMouseEvent& event) {
    Widget* target = pressed_;
    // Capture is cleared before the event is sent, so pressed() is null while the handler runs.
    pressed_ = input_ = nullptr;
    if (!target)
        return;
    target->requestRepaint();
    // A release away from the pressed widget takes the press back.
    const bool inside = target->visibleRect().contains(event.position);
    send(target, inside ? kPointerReleaseEvent : kCaptureLostEvent, event);
    // Hover is recomputed, because during capture it only tracked the pressed widget.
    setHover(targetAt(event.position), event);
}

bool PointerRouter::pointerEvent(int eventCode, const UIA::tMouseEvent& event) {
    switch (eventCode) {
    case UIA::kMouseMoveEvent:
    case UIA::kMouseEnterEvent: {
        if (pressed_) {
            // While captured only the pressed widget can be under the pointer.
            Widget* under = targetAt(event.position);
            setHover(under == pressed_ ? pressed_ : nullptr, event);
            send(pressed_, kPointerDragEvent, event);
        } else {
            setHover(targetAt(event.position), event);
        }
        return true;
    }
    case UIA::kMouseLeaveEvent:
        // While captured, leaving the window keeps the hover on the pressed widget.
        if (!pressed_)
            setHover(nullptr, event);
        return true;
    case UIA::kMouseDownEvent:
    case UIA::kMouseDoubleClickEvent:
        // Only the left button is routed; false leaves other buttons unhandled.
        if (event.button != UIA::kLeftButton)
            return false;
        // A press while another is held makes the first widget lose its capture before the new
        // press.
        if (pressed_)
            cancelCapture();
        press(eventCode == UIA::kMouseDownEvent ? kPointerPressEvent : kDoubleClickEvent, event);
        return true;
    case UIA::kMouseUpEvent:
        if (event.button != UIA::kLeftButton)
            return false;
        release(event);
        return true;
    default:
        return false;
    }
}

void PointerRouter::cancelCapture() {
    Widget* target = pressed_;
    pressed_ = input_ = nullptr;
    if (!target)
        return;
    target->requestRepaint();
    send(target, kCaptureLostEvent, UIA::tMouseEvent{});
}

bool PointerRouter::keyEvent(int eventCode, const UIA::tKeyEvent& event) {
    Widget* target = focus_;
    if (!target || !target->isEnabled() || !target->takesKeys())
        return false;
    tWidgetKeyEvent e;
    // Return and Space both become kActivateKey; other keys keep their own code and are sent on
    // both press and release.
    const bool activates = event.key == UIA::kKeyReturn || event.key == UIA::kKeySpace;
    e.keyCode = activates ? kActivateKey : event.key;
    e.text = event.text;
    e.modifiers = event.modifiers;
    e.down = eventCode == UIA::kKeyDownEvent;
    // Activation happens once per key stroke, on the press.
    if (!e.down && activates)
        return true;
    std::shared_ptr<Widget> keep = target->weak_from_this().lock();
    return target->onKeyEvent(kWidgetKeyEvent, e);
}

void PointerRouter::setFocus(Widget* widget) {
    if (widget == focus_)
        return;
    // Both the old and the new focus widget are repainted.
    if (focus_)
        focus_->requestRepaint();
    focus_ = widget;
    if (widget)
        widget->requestRepaint();
}

void PointerRouter::forget(const Widget& widget) {
    // Clears every role the widget holds; without this the router would keep a dangling pointer
    // once the widget is gone.
    if (hover_ == &widget)
        hover_ = nullptr;
    if (pressed_ == &widget)
        pressed_ = nullptr;
    if (focus_ == &widget)
        focus_ = nullptr;
    if (input_ == &widget)
        input_ = nullptr;
}

} // namespace VWL
