#include "vwl/src/accessibility/AccessibilityObserver.h"

namespace VWL {

namespace {
AccessibilityObserver* gObserver = nullptr;
}

void setAccessibilityObserver(AccessibilityObserver* observer) {
    gObserver = observer;
}

AccessibilityObserver* accessibilityObserver() {
    return gObserver;
}

} // namespace VWL
