/*
 * Ties one X window to an X11Surface that holds its client-area back buffer. The constructor sizes
 * the surface from the spec and fills it with the background colour, and each configure event that
 * changes the size resizes and refills it. show, hide and raise map, withdraw or activate the
 * window. The destructor always unregisters the handle from the display, but destroys the X window
 * only if another program has not already done so (gone_). present copies damage to the screen
 * only while the window exists and the connection is alive.
 */
#include "uia/src/x11/X11Window.h"

#include "uia/src/x11/X11Display.h"
#include "uia/src/x11/X11StartupNotification.h"

#include <X11/Xatom.h>
#include <string>

namespace UIA {

X11Window::X11Window(X11Display& display, Window window, const tNativeWindowSpec& spec,
                     Visual* visual, int depth, EventTarget* events)
    : display_(display), window_(window), spec_(spec), events_(events),
      topLevel_(spec.parent == 0 || !(spec.style & kStyleChild)),
      size_(spec.hasSize ? spec.clientSize : tSize{640, 480}),
      surface_(display.connection(), visual, depth, display.useSharedMemory_,
               display.screenSize()) {
    surface_.resize(size_.width, size_.height, backgroundArgb());
}

X11Window::~X11Window() {
    // The display forgets the handle in both cases, so it never keeps a window that is being
    // destroyed.
    display_.forget(window_);
    if (gone_)
        return;
    XDestroyWindow(display_.connection().get(), window_);
    XFlush(display_.connection().get());
}

tPoint X11Window::clientPosition() const {
    ::Display* display = display_.connection().get();
    Window root, parent, child;
    Window* children = nullptr;
    unsigned count = 0;
    tPoint position;
    // If the query fails, the default-constructed point is returned.
    if (!XQueryTree(display, window_, &root, &parent, &children, &count))
        return position;
    if (children)
        XFree(children);
    // Top-level windows answer in screen coordinates, whoever frames them.
    XTranslateCoordinates(display, window_, topLevel_ ? root : parent, 0, 0, &position.x,
                          &position.y, &child);
    return position;
}

void X11Window::show() {
    XMapWindow(display_.connection().get(), window_);
    XFlush(display_.connection().get());
    // Overlay windows and child windows are not the program's first window, so they do not end the
    // launch's startup notification.
    if (topLevel_ && spec_.kind != kOverlayWindow)
        completeStartupNotification(display_.connection(), window_);
}

void X11Window::hide() {
    ::Display* display = display_.connection().get();
    // A top-level window is withdrawn rather than just unmapped, so the window manager also drops
    // it from its own state.
    if (topLevel_)
        XWithdrawWindow(display, window_, DefaultScreen(display));
    else
        XUnmapWindow(display, window_);
    XFlush(display);
}

void X11Window::raise() {
    ::Display* display = display_.connection().get();
    // Mapping restores a minimised (iconic) or hidden window.
    XMapRaised(display, window_);
    // With a window manager, activation is requested through _NET_ACTIVE_WINDOW on the root
    // window. Without one, focus is set directly, and only when the window is viewable, because
    // setting focus on an unviewable window raises an X error. trapped() keeps any remaining error
    // from reaching the default handler.
    if (topLevel_ && display_.hasWindowManager()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = display_.connection().atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // a request on the user's behalf: the second start
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    } else {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window_, &attributes);
        if (attributes.map_state == IsViewable)
            display_.connection().trapped(
                [&] { XSetInputFocus(display, window_, RevertToParent, CurrentTime); });
    }
}

void X11Window::setTitle(const GP::String& title) {
    ::Display* display = display_.connection().get();
    const std::string utf8 = GP::toUtf8(title);
    XChangeProperty(display, window_, display_.connection().atom("_NET_WM_NAME"),
                    display_.connection().atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    // The old property, for window managers that read only it: Latin-1 where possible.
    std::string latin1;
    // Each UTF-16 unit above 0xFF becomes '?', so "é" (0xE9) stays and "€" (0x20AC) turns into
    // '?'.
    for (char16_t c : title)
        latin1 += c < 0x100 ? char(c) : '?';
    XChangeProperty(display, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
    XFlush(display);
}

void X11Window::present() {
    if (gone_ || display_.lost())
        return;
    surface_.present(window_);
}

bool X11Window::onConfigured(int width, int height) {
    // An unchanged size keeps the buffer and its contents, and tells the caller that nothing needs
    // repainting.
    if (width == size_.width && height == size_.height)
        return false;
    size_ = {width, height};
    // Resizing recreates the image and clears the whole buffer to the background, so everything
    // must be painted again.
    surface_.resize(width, height, backgroundArgb());
    return true;
}

} // namespace UIA
