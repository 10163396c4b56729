#pragma once

#include "uia/src/x11/X11Connection.h"

namespace UIA {

// Ends the launcher's startup notification (its busy cursor) once `window`, the
// program's first top-level window, is mapped: tells the window's startup id
// and sends "remove" for the id in DESKTOP_STARTUP_ID. The variable is then
// removed, so that programs started from here (a web browser) start their own.
// Does nothing when the variable is not set. With no window (a second start
// that only handed over to the running one) the launch is ended all the same.
void completeStartupNotification(const X11Connection& connection, Window window);

} // namespace UIA
