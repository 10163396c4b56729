// capture-window WINDOW-ID FILE.png: saves a window of $DISPLAY as PNG, to look at.
#include "tests/gui/WindowCapture.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: capture-window WINDOW-ID FILE.png\n");
        return 64;
    }
    ::Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "capture-window: no display\n");
        return 2;
    }
    const bool ok = captureWindow(display, ::Window(std::strtoul(argv[1], nullptr, 0)), argv[2]);
    XCloseDisplay(display);
    return ok ? 0 : 1;
}
