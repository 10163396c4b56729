// Starts a program on $DISPLAY and reports how long it took from exec until
// its window showed the frame it then kept (its first full frame), and the
// program's peak resident memory once it has been ended.
//   first-frame COMMAND [ARGS...]
// prints: first-frame-ms 123.4 peak-rss-kib 4567
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <set>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

void collect(Display* x, Window window, std::vector<Window>& into) {
    XClassHint hint{};
    if (XGetClassHint(x, window, &hint)) {
        into.push_back(window);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            collect(x, children[i], into);
        if (children)
            XFree(children);
    }
}

std::uint64_t checksum(Display* x, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    XImage* image = XGetImage(x, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    std::uint64_t hash = 1469598103934665603ull;
    const std::size_t bytes = std::size_t(image->bytes_per_line) * std::size_t(image->height);
    for (std::size_t i = 0; i < bytes; ++i)
        hash = (hash ^ std::uint8_t(image->data[i])) * 1099511628211ull;
    XDestroyImage(image);
    return hash ? hash : 1;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first-frame COMMAND [ARGS...]\n");
        return 64;
    }
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "first-frame: no display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    std::vector<Window> before;
    collect(x, DefaultRootWindow(x), before);
    const std::set<Window> old(before.begin(), before.end());

    const auto started = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "first-frame: cannot start %s\n", argv[1]);
        return 1;
    }
    // (time, picture) until the picture has stayed the same for a while.
    std::vector<std::pair<double, std::uint64_t>> seen;
    Window window = 0;
    const auto limit = started + std::chrono::seconds(15);
    while (Clock::now() < limit) {
        if (!window) {
            std::vector<Window> now;
            collect(x, DefaultRootWindow(x), now);
            for (Window w : now)
                if (!old.count(w) && checksum(x, w))
                    window = w;
        }
        if (window) {
            const std::uint64_t picture = checksum(x, window);
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            if (picture)
                seen.emplace_back(ms, picture);
            if (!seen.empty() && ms - seen.front().first > 1500) {
                // Stable for the last 800 ms: that picture is the full frame.
                std::size_t firstOfLast = seen.size() - 1;
                while (firstOfLast > 0 && seen[firstOfLast - 1].second == seen.back().second)
                    --firstOfLast;
                if (ms - seen[firstOfLast].first > 800)
                    break;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (seen.empty()) {
        std::fprintf(stderr, "first-frame: %s showed no window\n", argv[1]);
        return 1;
    }
    std::size_t first = seen.size() - 1;
    while (first > 0 && seen[first - 1].second == seen.back().second)
        --first;
    std::printf("first-frame-ms %.1f peak-rss-kib %ld\n", seen[first].first, usage.ru_maxrss);
    XCloseDisplay(x);
    return 0;
}
