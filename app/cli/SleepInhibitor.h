#pragma once

#include <sys/types.h>

// Holds off system sleep and shutdown while it lives, where the system's login
// manager offers that; elsewhere it does nothing.
class SleepInhibitor {
public:
    explicit SleepInhibitor(const char* why);
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    bool active() const { return holder_ > 0; }

private:
    pid_t holder_ = -1;
};
