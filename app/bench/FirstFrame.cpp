// Starts a program on $DISPLAY and reports how long it took from exec until
// its window showed the frame it then kept (its first full frame), and the
// program's peak resident memory once it has been ended.
//   first-frame COMMAND [ARGS...]
// prints: first-frame-ms 123.4 peak-rss-kib 4567
//
// The server tells us of new windows and of every drawing into the program's
// window (DAMAGE), so the measured program and the server share the machine
// with nobody polling them: a picture is only read after something was drawn.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kStableMs = 800;
constexpr double kSettleMs = 1500;
constexpr double kLimitMs = 15000;

void collect(Display* x, Window window, std::vector<Window>& into) {
    into.push_back(window);
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            collect(x, children[i], into);
        if (children)
            XFree(children);
    }
}

bool hasClass(Display* x, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(x, window, &hint))
        return false;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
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

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class FrameWatch {
public:
    FrameWatch(Display* x, int damageEvent, std::set<Window> old, Clock::time_point started)
        : x_(x), damageEvent_(damageEvent), old_(std::move(old)), started_(started) {}

    // Reads what the server has sent; a drawing into the window is sampled.
    void takeEvents() {
        bool drawn = false;
        double drawnAt = 0;
        while (XPending(x_)) {
            XEvent event;
            XNextEvent(x_, &event);
            const double at = msSince(started_);
            if (event.type == damageEvent_ + XDamageNotify) {
                drawn = true;
                drawnAt = at;
            } else if (!window_ && (event.type == ReparentNotify || event.type == MapNotify)) {
                lookForWindow(event.type == MapNotify ? event.xmap.window : event.xreparent.window);
                if (window_) {
                    drawn = true;
                    drawnAt = msSince(started_);
                }
            }
        }
        if (drawn)
            sample(drawnAt);
    }

    bool settled() const {
        if (seen_.empty())
            return false;
        const double now = msSince(started_);
        return now - seen_.front().first > kSettleMs && now - lastChange_ > kStableMs;
    }

    // The first moment the kept picture was on the screen, or a negative number.
    double firstFrameMs() const {
        if (seen_.empty())
            return -1;
        std::size_t first = seen_.size() - 1;
        while (first > 0 && seen_[first - 1].second == seen_.back().second)
            --first;
        return seen_[first].first;
    }

private:
    void lookForWindow(Window candidate) {
        std::vector<Window> now;
        collect(x_, candidate, now);
        for (Window w : now)
            if (!old_.count(w) && hasClass(x_, w)) {
                window_ = w;
                damage_ = XDamageCreate(x_, w, XDamageReportNonEmpty);
                return;
            }
    }

    void sample(double drawnAt) {
        if (!window_)
            return;
        // Re-armed first: whatever is drawn from now on is told again.
        XDamageSubtract(x_, damage_, None, None);
        const std::uint64_t picture = checksum(x_, window_);
        // Events read while the picture came are drawings it already holds:
        // then only the moment it arrived is sure to show them.
        const double at = XQLength(x_) > 0 ? msSince(started_) : drawnAt;
        if (!picture)
            return;
        if (seen_.empty() || seen_.back().second != picture)
            lastChange_ = at;
        seen_.emplace_back(at, picture);
    }

    Display* x_;
    int damageEvent_;
    std::set<Window> old_;
    Clock::time_point started_;
    Window window_ = 0;
    Damage damage_ = 0;
    double lastChange_ = 0;
    std::vector<std::pair<double, std::uint64_t>> seen_;
};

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
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(x, &damageEvent, &damageError)) {
        std::fprintf(stderr, "first-frame: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    // New top-level windows, and a window manager's frames, are told to us.
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    std::vector<Window> before;
    collect(x, DefaultRootWindow(x), before);
    XSync(x, False);

    const auto started = Clock::now();
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "first-frame: cannot start %s\n", argv[1]);
        return 1;
    }
    FrameWatch watch(x, damageEvent, std::set<Window>(before.begin(), before.end()), started);
    while (msSince(started) < kLimitMs && !watch.settled()) {
        pollfd connection{ConnectionNumber(x), POLLIN, 0};
        if (XPending(x) || poll(&connection, 1, 50) > 0)
            watch.takeEvents();
    }
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double firstFrame = watch.firstFrameMs();
    if (firstFrame < 0) {
        std::fprintf(stderr, "first-frame: %s showed no window\n", argv[1]);
        return 1;
    }
    std::printf("first-frame-ms %.1f peak-rss-kib %ld\n", firstFrame, usage.ru_maxrss);
    XCloseDisplay(x);
    return 0;
}
