#pragma once

// Counts Ctrl-C (SIGINT) and SIGTERM instead of letting them end the process,
// so that an update is never cut off by one keystroke. A hang-up (SIGHUP, the
// terminal closed) counts as the first Ctrl-C and never as a second one.
class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    int count() const;
};
