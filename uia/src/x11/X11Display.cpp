#include "uia/src/x11/X11Display.h"

#include "gp/src/common/Log.h"
#include "uia/src/Application.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/x11/X11PixelFormat.h"
#include "uia/src/x11/X11Resources.h"
#include "uia/src/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace UIA {

namespace {

// A window manager answers a frame request at once; one that never does must
// not hold up the creation of a window for long.
constexpr std::chrono::milliseconds kFrameExtentsWait{500};

// Xlib's own handler ends the process; a stray error (a window that went away
// under a request) is only logged.
int logError(::Display* display, XErrorEvent* error) {
    char text[128];
    XGetErrorText(display, error->error_code, text, sizeof text);
    GP::log("UIA.X11", GP::fromUtf8(std::string("X error: ") + text));
    return 0;
}

// Xlib's own handler prints a line and ends the process with exit(), which
// would run the static destructors under the running loop. The loss is told
// to the application instead (onConnectionLost), which ends in order.
int logConnectionLost(::Display*) {
    GP::log("UIA.X11", u"the connection to the X server was lost");
    return 0;
}

// _MOTIF_WM_HINTS: what window managers read for decorations and functions.
struct tMotifHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr unsigned long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16,
                        kFuncClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorResizeH = 4, kDecorTitle = 8, kDecorMenu = 16,
                        kDecorMinimize = 32, kDecorMaximize = 64;

const char* visualClassName(int visualClass) {
    switch (visualClass) {
    case StaticGray:
        return "static grey";
    case GrayScale:
        return "greyscale";
    case StaticColor:
        return "static colour";
    case PseudoColor:
        return "pseudo-colour";
    case TrueColor:
        return "true-colour";
    default:
        return "direct-colour";
    }
}

// The screen's default visual when it is true colour with at least 5 bits a
// channel; else another true-colour visual of the screen, 24-bit first.
// Pseudo-colour and 8-bit screens give the pictures nothing to be drawn with.
bool chooseVisual(::Display* display, Visual*& visual, int& depth) {
    const int screen = DefaultScreen(display);
    Visual* standard = DefaultVisual(display, screen);
    if (standard->c_class == TrueColor && DefaultDepth(display, screen) >= 15) {
        visual = standard;
        depth = DefaultDepth(display, screen);
        return true;
    }
    for (const int wanted : {24, 30, 32, 16, 15}) {
        XVisualInfo info;
        if (XMatchVisualInfo(display, screen, wanted, TrueColor, &info)) {
            visual = info.visual;
            depth = info.depth;
            return true;
        }
    }
    return false;
}

tMotifHints motifHints(int kind, std::uint32_t style) {
    tMotifHints hints{kMotifFunctions | kMotifDecorations, kFuncMove | kFuncClose, 0, 0, 0};
    if (style & kStyleSizingBorder)
        hints.functions |= kFuncResize;
    if (style & kStyleMinimizeBox)
        hints.functions |= kFuncMinimize;
    if (style & kStyleMaximizeBox)
        hints.functions |= kFuncMaximize;
    if (kind == kFramelessWindow)
        return hints; // no decorations: the whole window is client area
    hints.decorations = kDecorBorder;
    if ((style & kStyleCaption) == kStyleCaption)
        hints.decorations |= kDecorTitle;
    if (style & kStyleSystemMenu)
        hints.decorations |= kDecorMenu;
    if (style & kStyleSizingBorder)
        hints.decorations |= kDecorResizeH;
    if (style & kStyleMinimizeBox)
        hints.decorations |= kDecorMinimize;
    if (style & kStyleMaximizeBox)
        hints.decorations |= kDecorMaximize;
    return hints;
}

} // namespace

std::unique_ptr<X11Display> X11Display::open(MessageLoop& loop, const char* name,
                                             std::string* whyNot) {
    ::Display* display = XOpenDisplay(name);
    if (!display)
        return nullptr;
    Visual* visual = nullptr;
    int depth = 0;
    if (!chooseVisual(display, visual, depth)) {
        if (whyNot) {
            const int screen = DefaultScreen(display);
            *whyNot = "the X display \"" + std::string(DisplayString(display)) + "\" has no " +
                      "true-colour visual to draw with (its screen is " +
                      std::to_string(DefaultDepth(display, screen)) + "-bit " +
                      visualClassName(DefaultVisual(display, screen)->c_class) + ")";
        }
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<X11Display>(new X11Display(loop, display, visual, depth));
}

X11Display::X11Display(MessageLoop& loop, ::Display* display, Visual* visual, int depth)
    : loop_(loop), connection_(display), visual_(visual), depth_(depth) {
    if (visual_ != DefaultVisual(display, DefaultScreen(display)))
        colormap_ = XCreateColormap(display, DefaultRootWindow(display), visual_, AllocNone);
    XSetErrorHandler(logError);
    XSetIOErrorHandler(logConnectionLost);
    XSetIOErrorExitHandler(display, onConnectionLost, this);
    int major, minor;
    Bool pixmaps;
    sharedMemory_ = XShmQueryVersion(display, &major, &minor, &pixmaps) == True;
    useSharedMemory_ = sharedMemory_;
    connection_.internAll();
    wmProtocols_ = connection_.atom("WM_PROTOCOLS");
    wmDeleteWindow_ = connection_.atom("WM_DELETE_WINDOW");
    netWmPing_ = connection_.atom("_NET_WM_PING");
    sourceId_ = loop_.waiter().addSource(
        ConnectionNumber(display), [this] { processEvents(); },
        [this] {
            if (lost_)
                return false;
            // Requests wait in Xlib's buffer and events may already sit in its
            // queue; neither would show on the socket. Flushing also reads the
            // socket, so it is done only after requests: those are what can
            // have left events inside Xlib. An idle wake then costs no syscall.
            ::Display* display = connection_.get();
            if (NextRequest(display) != flushedBefore_) {
                XFlush(display);
                flushedBefore_ = NextRequest(display);
            }
            return XQLength(display) > 0;
        });
}

X11Display::~X11Display() {
    if (sourceId_)
        loop_.waiter().removeSource(sourceId_);
    if (colormap_)
        XFreeColormap(connection_.get(), colormap_);
    // On a lost connection Xlib only frees its memory here.
    XCloseDisplay(connection_.get());
}

void X11Display::onConnectionLost(::Display*, void* self) {
    // Returning keeps the process alive; Xlib drops every later request on
    // this connection. Called inside whatever Xlib call found the loss.
    auto* display = static_cast<X11Display*>(self);
    if (display->lost_)
        return;
    display->lost_ = true;
    // The dead socket stays readable: its handler takes it out of the waiter
    // (processEvents), which may not be changed from inside this Xlib call.
    if (Application* application = Application::current()) {
        tMessage message;
        message.target = application;
        message.eventCode = kDisplayLostEvent;
        display->loop_.post(std::move(message));
    }
}

tSize X11Display::screenSize() const {
    ::Display* display = connection_.get();
    const int screen = DefaultScreen(display);
    return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

bool X11Display::hasWindowManager() {
    ::Display* display = connection_.get();
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           connection_.atom("_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        found = count == 1;
        XFree(data);
    }
    return found;
}

double X11Display::dotsPerInch() {
    // What the root window's RESOURCE_MANAGER held when the connection opened;
    // Xlib keeps it, so asking costs no round trip.
    const char* resources = XResourceManagerString(connection_.get());
    return resources ? xftDpi(resources) : 0;
}

bool X11Display::hasCompositor() {
    ::Display* display = connection_.get();
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, connection_.atom(selection.c_str())) != None;
}

tRect X11Display::workArea() {
    ::Display* display = connection_.get();
    const int screen = DefaultScreen(display);
    tRect area{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, RootWindow(display, screen), connection_.atom("_NET_WORKAREA"),
                           0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32 && count >= 4) {
            const long* values = reinterpret_cast<const long*>(data);
            area = {int(values[0]), int(values[1]), int(values[0] + values[2]),
                    int(values[1] + values[3])};
        }
        XFree(data);
    }
    return area;
}

tRect X11Display::frameMargins(std::uint32_t style, std::uint32_t) {
    // Without a window manager nobody draws a frame.
    if (!hasWindowManager())
        return {};
    auto known = frames_.find(style);
    if (known != frames_.end())
        return known->second;
    tRect frame;
    if (askFrameExtents(style, frame))
        frames_[style] = frame;
    return frame;
}

bool X11Display::askFrameExtents(std::uint32_t style, tRect& frame) {
    // A window manager tells the frame it would draw around a window that is
    // not shown yet; it is asked about an unmapped probe with the same decorations.
    ::Display* display = connection_.get();
    const Window root = DefaultRootWindow(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window probe = XCreateWindow(display, root, 0, 0, 100, 100, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWEventMask, &attributes);
    tMotifHints motif = motifHints(kNormalWindow, style);
    const Atom motifAtom = connection_.atom("_MOTIF_WM_HINTS");
    XChangeProperty(display, probe, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = connection_.atom("_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);

    const Atom extents = connection_.atom("_NET_FRAME_EXTENTS");
    const auto deadline = std::chrono::steady_clock::now() + kFrameExtentsWait;
    bool answered = false;
    while (!answered) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, probe, PropertyNotify, &event)) {
            answered = event.xproperty.atom == extents;
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, int(left.count()));
    }
    if (answered) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        answered = XGetWindowProperty(display, probe, extents, 0, 4, False, XA_CARDINAL, &type,
                                      &format, &count, &after, &data) == Success &&
                   data && format == 32 && count == 4;
        if (answered) {
            // Left, right, top, bottom.
            const long* values = reinterpret_cast<const long*>(data);
            frame = {int(values[0]), int(values[2]), int(values[1]), int(values[3])};
        }
        if (data)
            XFree(data);
    }
    XDestroyWindow(display, probe);
    XFlush(display);
    return answered;
}

bool X11Display::isWindow(std::uintptr_t handle) {
    if (handle == 0)
        return false;
    XWindowAttributes attributes;
    return connection_.trapped(
        [&] { XGetWindowAttributes(connection_.get(), Window(handle), &attributes); });
}

std::unique_ptr<NativeWindow> X11Display::createWindow(const tNativeWindowSpec& spec,
                                                       EventTarget* events) {
    ::Display* display = connection_.get();
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    // A parent without the child style owns a top-level window instead.
    const bool topLevel = spec.parent == 0 || !(spec.style & kStyleChild);
    const Window parent = topLevel ? root : Window(spec.parent);

    Visual* visual = visual_;
    int depth = depth_;
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixel | CWEventMask | CWBitGravity | CWWinGravity | CWBorderPixel;
    if (colormap_) {
        attributes.colormap = colormap_;
        mask |= CWColormap;
    }
    // The background in the visual's own pixel format; bits per pixel do not matter here.
    attributes.background_pixel =
        X11PixelFormat(visual->red_mask, visual->green_mask, visual->blue_mask, 32, false)
            .pixel(spec.background);
    // Layered windows carry alpha, which only a compositor shows.
    XVisualInfo argb;
    if (spec.layered && topLevel && hasCompositor() &&
        XMatchVisualInfo(display, screen, 32, TrueColor, &argb)) {
        visual = argb.visual;
        depth = 32;
        attributes.background_pixel = 0xFF000000u | spec.background;
        attributes.colormap = XCreateColormap(display, root, visual, AllocNone);
        mask |= CWColormap;
    }
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.win_gravity = spec.positionIsClient ? StaticGravity : NorthWestGravity;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask | FocusChangeMask | StructureNotifyMask;
    const tSize size = spec.hasSize ? spec.clientSize : tSize{640, 480};
    const tPoint at = spec.hasPosition ? spec.position : tPoint{0, 0};

    Window window = 0;
    if (!connection_.trapped([&] {
            window = XCreateWindow(display, parent, at.x, at.y, unsigned(size.width),
                                   unsigned(size.height), 0, depth, InputOutput, visual, mask,
                                   &attributes);
        }) ||
        !window)
        return nullptr;

    if (topLevel) {
        if (spec.parent)
            XSetTransientForHint(display, window, Window(spec.parent));
        XSetWMProtocols(display, window, &wmDeleteWindow_, 1);
        Atom ping = netWmPing_;
        XChangeProperty(display, window, wmProtocols_, XA_ATOM, 32, PropModeAppend,
                        reinterpret_cast<unsigned char*>(&ping), 1);

        XSizeHints* sizeHints = XAllocSizeHints();
        sizeHints->flags = PWinGravity;
        sizeHints->win_gravity = attributes.win_gravity;
        if (spec.hasPosition) {
            sizeHints->flags |= PPosition | USPosition;
            sizeHints->x = at.x;
            sizeHints->y = at.y;
        }
        if (spec.hasSize) {
            sizeHints->flags |= PSize | USSize;
            sizeHints->width = size.width;
            sizeHints->height = size.height;
        }
        // No sizing border: the user cannot resize, so minimum and maximum are the size.
        if (!(spec.style & kStyleSizingBorder)) {
            sizeHints->flags |= PMinSize | PMaxSize;
            sizeHints->min_width = sizeHints->max_width = size.width;
            sizeHints->min_height = sizeHints->max_height = size.height;
        }
        XSetWMNormalHints(display, window, sizeHints);
        XFree(sizeHints);

        XWMHints* hints = XAllocWMHints();
        hints->flags = InputHint | StateHint;
        hints->input = spec.kind == kOverlayWindow ? False : True;
        hints->initial_state = NormalState;
        XSetWMHints(display, window, hints);
        XFree(hints);

        XClassHint classHint{const_cast<char*>("tarn"), const_cast<char*>("Tarn")};
        XSetClassHint(display, window, &classHint);

        long pid = getpid();
        XChangeProperty(display, window, connection_.atom("_NET_WM_PID"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);

        tMotifHints motif = motifHints(spec.kind, spec.style);
        const Atom motifAtom = connection_.atom("_MOTIF_WM_HINTS");
        XChangeProperty(display, window, motifAtom, motifAtom, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&motif), 5);

        if (spec.kind == kOverlayWindow) {
            // A type that window managers never activate, shown without stealing the focus.
            Atom type = connection_.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION");
            XChangeProperty(display, window, connection_.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
            long userTime = 0;
            XChangeProperty(display, window, connection_.atom("_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&userTime), 1);
        }
        if (spec.exStyle & kExStyleModalDialog) {
            Atom type = connection_.atom("_NET_WM_WINDOW_TYPE_DIALOG");
            XChangeProperty(display, window, connection_.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
            Atom modal = connection_.atom("_NET_WM_STATE_MODAL");
            XChangeProperty(display, window, connection_.atom("_NET_WM_STATE"), XA_ATOM, 32,
                            PropModeAppend, reinterpret_cast<unsigned char*>(&modal), 1);
        }
        if (spec.exStyle & kExStyleTopmost) {
            Atom above = connection_.atom("_NET_WM_STATE_ABOVE");
            XChangeProperty(display, window, connection_.atom("_NET_WM_STATE"), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&above), 1);
        }
    }

    auto native = std::make_unique<X11Window>(*this, window, spec, visual, depth, events);
    native->setTitle(spec.title);
    windows_[window] = native.get();
    XFlush(display);
    return native;
}

} // namespace UIA
