#pragma once

// Holds off system sleep and shutdown while it lives, where the system's login
// manager offers that; elsewhere it does nothing.
class SleepInhibitor {
public:
    // `who` is the program that holds the lock, as the system shows it.
    SleepInhibitor(const char* who, const char* why);
    ~SleepInhibitor();
    SleepInhibitor(const SleepInhibitor&) = delete;
    SleepInhibitor& operator=(const SleepInhibitor&) = delete;

    bool active() const { return holder_ > 0; }

private:
    int holder_ = -1;   // the process that holds the lock
    int lifeline_ = -1; // its standard input; closing it ends the lock
};
