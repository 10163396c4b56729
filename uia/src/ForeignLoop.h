#pragma once

#include <vector>

namespace UIA {

// Another library's event loop served by ours: its descriptors are watched in
// the same wait as the platform's, and its work runs on the loop's thread, so
// it needs neither a thread nor a polling timer of its own.
class ForeignLoop {
public:
    struct tDescriptor {
        int descriptor;
        short events; // poll() event bits to wait for
        short ready;  // the bits that were ready, set by the waiter
    };

    virtual ~ForeignLoop() = default;

    // Before each wait: fills `descriptors` and returns how long the loop may
    // sleep at most in ms (negative: no limit; 0: work is due now).
    virtual int prepare(std::vector<tDescriptor>& descriptors) = 0;
    // After the wait, with `ready` filled in: runs the work that is due and
    // says whether there was any. Runs before the handlers of the waiter's own
    // sources, which may wait nested.
    virtual bool dispatch(std::vector<tDescriptor>& descriptors) = 0;
};

} // namespace UIA
