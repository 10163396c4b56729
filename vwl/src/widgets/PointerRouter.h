#pragma once

#include "uia/src/Events.h"

#include <cstdint>

namespace VWL {

class Pane;
class Widget;

// Turns a window's pointer and key events into widget events: hit testing in
// paint order (topmost first), capture while a button is held, hover tracking
// with enter and leave, double clicks, and the keyboard focus.
class PointerRouter {
public:
    explicit PointerRouter(Pane& pane) : pane_(pane) {}

    bool pointerEvent(int eventCode, const UIA::tMouseEvent& event);
    bool keyEvent(int eventCode, const UIA::tKeyEvent& event);
    void cancelCapture();
    void forget(const Widget& widget);

    Widget* hover() const { return hover_; }
    Widget* pressed() const { return pressed_; }
    Widget* focus() const { return focus_; }
    Widget* input() const { return input_; }
    bool buttonHeld() const { return pressed_ != nullptr; }
    void setFocus(Widget* widget);

    Widget* hitTest(UIA::tPoint point) const;
    // The widget that receives the pointer at a point: the topmost one, or
    // the nearest of it and its ancestors that takes the pointer.
    Widget* targetAt(UIA::tPoint point) const;

private:
    void setHover(Widget* widget, const UIA::tMouseEvent& event);
    void press(int widgetEvent, const UIA::tMouseEvent& event);
    void release(const UIA::tMouseEvent& event);
    void send(Widget* widget, int widgetEvent, const UIA::tMouseEvent& event);

    Pane& pane_;
    Widget* hover_ = nullptr;
    Widget* pressed_ = nullptr;
    Widget* focus_ = nullptr;
    Widget* input_ = nullptr;
};

} // namespace VWL
