#pragma once

#include "gp/src/common/String.h"
#include "uia/src/Geometry.h"

namespace VWL {

// The codes of the events that the pane hands to widgets.
enum eWidgetEvent {
    kPointerEnterEvent = 1004,
    kPointerLeaveEvent = 1005,
    kWidgetKeyEvent = 1100,
    kDragQueryEvent = 1300,
    kDropEvent = 1301,
    kDragEndEvent = 1303,
    kPointerPressEvent = 100002,
    kCaptureLostEvent = 100008,
    kPointerReleaseEvent = 100014,
    kPointerDragEvent = 100015,
    kDoubleClickEvent = 100020,
};

// The key code that activates the focused widget (Return or the space bar).
constexpr int kActivateKey = 5;

struct tPointerEvent {
    UIA::tPoint position;       // relative to the widget's top-left corner
    UIA::tPoint windowPosition; // in the window's client area
    int button = 0;
    unsigned modifiers = 0;
};

struct tWidgetKeyEvent {
    int keyCode = 0; // kActivateKey, or the platform's key code
    GP::String text;
    unsigned modifiers = 0;
    bool down = true;
};

} // namespace VWL
