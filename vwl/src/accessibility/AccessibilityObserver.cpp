/*
 * Keeps a registry of the live widget windows, in creation order with their title and focus state,
 * and forwards each window event to the installed observer, if there is one. The registry lets an
 * observer installed late be told at once of every existing window and of the active one.
 */
#include "vwl/src/accessibility/AccessibilityObserver.h"

#include <algorithm>
#include <vector>

namespace VWL {

namespace {

struct tLiveWindow {
    Pane* pane;
    UIA::EventTarget* target;
    GP::String title;
    bool active;
};

AccessibilityObserver* gObserver = nullptr;
std::vector<tLiveWindow> gWindows; // in the order they were made

std::vector<tLiveWindow>::iterator findWindow(Pane& pane) {
    return std::find_if(gWindows.begin(), gWindows.end(),
                        [&pane](const tLiveWindow& w) { return w.pane == &pane; });
}

} // namespace

void setAccessibilityObserver(AccessibilityObserver* observer) {
    gObserver = observer;
    if (!observer)
        return;
    // Iterates over a copy, so an observer that makes or destroys windows during the replay cannot
    // invalidate the loop.
    for (const tLiveWindow& window : std::vector<tLiveWindow>(gWindows)) {
        observer->windowCreated(*window.pane, *window.target, window.title);
        if (window.active)
            observer->windowActivated(*window.pane, true);
    }
}

AccessibilityObserver* accessibilityObserver() {
    return gObserver;
}

void noteWindowCreated(Pane& pane, UIA::EventTarget& window, const GP::String& title) {
    gWindows.push_back({&pane, &window, title, false});
    if (gObserver)
        gObserver->windowCreated(pane, window, title);
}

void noteWindowDestroyed(Pane& pane) {
    const auto it = findWindow(pane);
    if (it == gWindows.end())
        return;
    gWindows.erase(it);
    if (gObserver)
        gObserver->windowDestroyed(pane);
}

void noteWindowActivated(Pane& pane, bool active) {
    // Only a registered pane's flag is recorded, but the observer hears of the change even for a
    // pane that is not registered.
    if (const auto it = findWindow(pane); it != gWindows.end())
        it->active = active;
    if (gObserver)
        gObserver->windowActivated(pane, active);
}

} // namespace VWL
