#pragma once

#include "gp/src/common/String.h"

namespace UIA {
class EventTarget;
}

namespace VWL {

class Pane;

// Hears about the widget windows, so that an accessibility layer can derive
// its tree from theirs. None is installed unless the program starts one; all
// calls come on the UI thread.
class AccessibilityObserver {
public:
    virtual ~AccessibilityObserver() = default;
    // `window` is the target the window's platform events are posted to.
    virtual void windowCreated(Pane& pane, UIA::EventTarget& window, const GP::String& title) = 0;
    virtual void windowDestroyed(Pane& pane) = 0;
    // The window got (true) or lost the keyboard focus.
    virtual void windowActivated(Pane& pane, bool active) = 0;
    // After each update pass: the tree may have changed.
    virtual void paneUpdated(Pane& pane) = 0;
};

// An observer installed after windows were made hears of each of them (and
// of the active one) at once, as if it had been there from their start.
void setAccessibilityObserver(AccessibilityObserver* observer);
AccessibilityObserver* accessibilityObserver();

// What the widget windows report, passed on to the observer when there is one.
void noteWindowCreated(Pane& pane, UIA::EventTarget& window, const GP::String& title);
void noteWindowDestroyed(Pane& pane);
void noteWindowActivated(Pane& pane, bool active);

} // namespace VWL
