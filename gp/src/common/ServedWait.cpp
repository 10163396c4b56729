#include "gp/src/common/ServedWait.h"

#include "gp/src/common/Clock.h"

#include <algorithm>

namespace GP {

namespace {

// Short enough that a window manager's ping is answered well within its patience.
constexpr std::chrono::milliseconds kSlice(10);

thread_local WaitServer tServer;

} // namespace

ScopedWaitServer::ScopedWaitServer(WaitServer server) : previous_(std::move(tServer)) {
    tServer = std::move(server);
}

ScopedWaitServer::~ScopedWaitServer() {
    tServer = std::move(previous_);
}

bool hasWaitServer() {
    return bool(tServer);
}

void waitServed(std::chrono::milliseconds duration) {
    Clock& clock = currentClock();
    if (!tServer) {
        clock.sleepFor(duration);
        return;
    }
    // The server may replace itself; the one of this wait stays.
    const WaitServer server = tServer;
    const bool realTime = &clock == &systemClock();
    const Clock::TimePoint deadline = clock.now() + duration;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock.now());
        if (left.count() <= 0)
            return;
        const std::chrono::milliseconds slice = std::min(left, kSlice);
        if (realTime) {
            // The server's own wait passes the time, and ends early when the window has something.
            server(slice);
        } else {
            server(std::chrono::milliseconds(0));
            clock.sleepFor(slice);
        }
    }
}

bool attemptServed(const std::function<bool(std::chrono::milliseconds)>& attempt,
                   std::chrono::milliseconds timeout) {
    if (!tServer)
        return attempt(timeout);
    const WaitServer server = tServer;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (attempt(std::clamp(left, std::chrono::milliseconds(0), kSlice)))
            return true;
        if (left <= kSlice)
            return false;
        server(std::chrono::milliseconds(0));
    }
}

} // namespace GP
