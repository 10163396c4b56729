#include "uia/src/x11/X11Connection.h"

#include <iterator>

namespace UIA {

namespace {

// Every atom the window code asks for by name; one missing here only costs
// its own round trip when first asked for.
const char* const kAtomNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "UTF8_STRING",
    "_MOTIF_WM_HINTS",
    "_NET_ACTIVE_WINDOW",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
    "_NET_STARTUP_ID",
    "_NET_STARTUP_INFO",
    "_NET_STARTUP_INFO_BEGIN",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_PING",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_USER_TIME",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WORKAREA",
};

// Xlib reports errors through one process-wide handler; the UI thread is the
// only one that talks to the server, so one trap at a time is enough.
int gTrappedError = 0;
unsigned long gTrapStart = 0;
XErrorHandler gPreviousHandler = nullptr;

int recordError(::Display* display, XErrorEvent* error) {
    // A request made before the trap failed: that is its own handler's news.
    if (error->serial < gTrapStart)
        return gPreviousHandler ? gPreviousHandler(display, error) : 0;
    gTrappedError = error->error_code;
    return 0;
}

} // namespace

void X11Connection::internAll() const {
    Atom atoms[std::size(kAtomNames)];
    XInternAtoms(display_, const_cast<char**>(kAtomNames), int(std::size(kAtomNames)), False,
                 atoms);
}

void X11Connection::beginTrap() const {
    // Told apart by serial number, earlier requests need no round trip first.
    gTrapStart = NextRequest(display_);
    gTrappedError = 0;
    gPreviousHandler = XSetErrorHandler(recordError);
}

bool X11Connection::endTrap() const {
    XSync(display_, False);
    XSetErrorHandler(gPreviousHandler);
    return gTrappedError == 0;
}

} // namespace UIA
