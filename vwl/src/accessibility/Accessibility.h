#pragma once

#include "gp/src/common/String.h"

namespace UIA {
class MessageLoop;
}

namespace VWL {

// Screen readers: shows every widget window of the program on the AT-SPI
// accessibility bus and keeps what it shows in step with the widget trees.
// Returns false, and changes nothing, when there is no accessibility bus;
// the loop then runs as before. NO_AT_BRIDGE=1 in the environment switches
// it off, as it does for other toolkits. Call once, on the UI thread; windows
// made before are shown as well. `loop` must outlive the support (stopAccessibility).
bool startAccessibility(const GP::String& applicationName, UIA::MessageLoop& loop);
void stopAccessibility();

} // namespace VWL
