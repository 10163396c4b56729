#pragma once

#include <chrono>
#include <functional>

namespace GP {

// The fixed waits of the update logic run on whichever thread calls them; on
// the window's thread a plain sleep would leave the window unanswered (no
// pings, no repaints) for seconds. That thread installs a wait server: the
// waits keep their length and order, and the server keeps the window served
// meanwhile without running any of the program's handlers.

// Serves the calling thread for at most `upTo` (0: only what is ready now).
using WaitServer = std::function<void(std::chrono::milliseconds upTo)>;

// Installs `server` for the calling thread for the lifetime of this object.
class ScopedWaitServer {
public:
    explicit ScopedWaitServer(WaitServer server);
    ~ScopedWaitServer();
    ScopedWaitServer(const ScopedWaitServer&) = delete;
    ScopedWaitServer& operator=(const ScopedWaitServer&) = delete;

private:
    WaitServer previous_;
};

bool hasWaitServer();

// Waits `duration` on the current clock, served in slices when the thread has a server.
void waitServed(std::chrono::milliseconds duration);

// Calls `attempt` with slices of `timeout` until it returns true or the time is
// up, serving the thread in between; without a server one attempt takes all of
// it. For waits on the real clock, such as joining a thread.
bool attemptServed(const std::function<bool(std::chrono::milliseconds)>& attempt,
                   std::chrono::milliseconds timeout);

} // namespace GP
