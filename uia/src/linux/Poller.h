#pragma once

#include "uia/src/MessageWaiter.h"

#include <poll.h>
#include <vector>

namespace UIA {

// Waits with poll() on the registered descriptors and an eventfd that other
// threads write to wake the loop.
class Poller : public MessageWaiter {
public:
    Poller();
    ~Poller() override;

    int addSource(int descriptor, Handler onReady, PendingCheck hasPending) override;
    void removeSource(int sourceId) override;
    bool wait(int timeoutMs) override;
    void wake() override;

private:
    struct tSource {
        int id;
        int descriptor;
        Handler onReady;
        PendingCheck hasPending;
    };

    void runHandler(int sourceId);

    int wakeDescriptor_;
    int nextId_ = 1;
    std::vector<tSource> sources_;
    std::vector<pollfd> descriptors_; // [0] is the wake descriptor
    std::vector<int> ids_;            // the source of each further descriptor
    std::vector<int> readyIds_;
};

} // namespace UIA
