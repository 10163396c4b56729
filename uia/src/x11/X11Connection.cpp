#include "uia/src/x11/X11Connection.h"

namespace UIA {

namespace {

// Xlib reports errors through one process-wide handler; the UI thread is the
// only one that talks to the server, so one flag is enough.
int gTrappedError = 0;
XErrorHandler gPreviousHandler = nullptr;

int recordError(::Display*, XErrorEvent* error) {
    gTrappedError = error->error_code;
    return 0;
}

} // namespace

void X11Connection::beginTrap() const {
    XSync(display_, False);
    gTrappedError = 0;
    gPreviousHandler = XSetErrorHandler(recordError);
}

bool X11Connection::endTrap() const {
    XSync(display_, False);
    XSetErrorHandler(gPreviousHandler);
    return gTrappedError == 0;
}

} // namespace UIA
