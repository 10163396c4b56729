/*
 * Keeps the current display in one process-wide pointer, null until set.
 */
#include "uia/src/Display.h"

namespace UIA {

namespace {
Display* gDisplay = nullptr;
}

Display* currentDisplay() {
    return gDisplay;
}

void setCurrentDisplay(Display* display) {
    gDisplay = display;
}

} // namespace UIA
