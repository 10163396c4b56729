#pragma once

#include "uia/src/ForeignLoop.h"
#include "uia/src/MessageWaiter.h"

#include <chrono>
#include <poll.h>
#include <vector>

namespace UIA {

// Waits with epoll (poll() where a descriptor cannot be registered) on the
// registered descriptors and an eventfd that other threads write to wake the loop.
class Poller : public MessageWaiter {
public:
    Poller();
    ~Poller() override;

    int addSource(int descriptor, Handler onReady, PendingCheck hasPending) override;
    void removeSource(int sourceId) override;
    int addPeriodic(int periodMs, Handler onDue) override;
    void removePeriodic(int periodicId) override;
    bool setForeignLoop(ForeignLoop* loop) override;
    bool wait(int timeoutMs) override;
    void wake() override;

private:
    struct tSource {
        int id;
        int descriptor;
        Handler onReady;
        PendingCheck hasPending;
    };

    struct tPeriodic {
        int id;
        std::chrono::steady_clock::duration period;
        std::chrono::steady_clock::time_point due;
        Handler onDue;
    };

    static constexpr int kWakeId = 0; // source ids start at 1
    static constexpr int kEventsPerWait = 8;

    void runHandler(int sourceId);
    bool watch(int descriptor, int id);
    // Wait for ready descriptors and add their source ids to `ready`; the count, or <= 0 for none.
    int waitWatched(std::vector<int>& ready, int timeoutMs);
    int pollAll(std::vector<int>& ready, int timeoutMs);
    // The wait with a foreign loop's descriptors beside ours, in one poll().
    int waitWithForeign(std::vector<int>& ready, int timeoutMs);
    void drainWake();
    // Milliseconds until the first periodic call is due, capped by `timeoutMs` (negative: none).
    int timeoutUntilDue(int timeoutMs) const;
    // Runs the calls that are due; true when there was one.
    bool runDue();

    int wakeDescriptor_;
    int epollDescriptor_;
    bool watched_ = false;
    int nextId_ = 1;
    std::vector<tSource> sources_;
    std::vector<pollfd> descriptors_; // [0] is the wake descriptor
    std::vector<int> ids_;            // the source of each further descriptor
    std::vector<int> readyIds_;
    std::vector<int> dueIds_;
    std::vector<tPeriodic> periodics_;
    ForeignLoop* foreign_ = nullptr;
    std::vector<ForeignLoop::tDescriptor> foreignDescriptors_;
    std::vector<pollfd> combined_;
};

} // namespace UIA
