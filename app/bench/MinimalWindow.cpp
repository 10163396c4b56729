// The smallest Xlib program that shows a window: maps it and fills it once on
// its first expose, then waits. The yardstick for the updater's first frame.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "minimal-window: no display\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 627, 335, 0,
                                        BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "minimal-window");
    XClassHint hint{const_cast<char*>("minimal-window"), const_cast<char*>("MinimalWindow")};
    XSetClassHint(display, window, &hint);
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, 0xF2F2F2);
    bool filled = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && !filled) {
            XFillRectangle(display, window, gc, 0, 0, 627, 335);
            XFlush(display);
            filled = true;
        }
    }
}
