#pragma once

#include <string>
#include <sys/types.h>

// Keeps two processes from updating the same keyboard at once. The lock is
// keyed by the keyboard's serial number, so it holds across the update, when
// the keyboard leaves the bus and comes back in its update mode. The system
// releases it when the process ends, however it ends; a lock file left behind
// by a process that died is simply taken over. Platform-provided.
class KeyboardLock {
public:
    enum eResult { kLocked, kBusy, kUnavailable };

    KeyboardLock() = default;
    ~KeyboardLock();
    KeyboardLock(const KeyboardLock&) = delete;
    KeyboardLock& operator=(const KeyboardLock&) = delete;

    // Takes the lock without waiting. kUnavailable: the lock file cannot be made,
    // and the reason is in error().
    eResult acquire(const std::string& key);
    void release();

    bool held() const { return fd_ >= 0; }
    // The process that holds the lock when acquire() said kBusy; 0 when unknown.
    pid_t holder() const { return holder_; }
    const std::string& error() const { return error_; }

    // The key of a keyboard: its serial number, or its USB location when it
    // has none. A simulated keyboard lives in its process, and the programs that
    // one parent started share it: its key carries that parent's process id, so
    // that a simulation never locks out a real keyboard, nor an unrelated simulation.
    static std::string keyFor(const std::string& serial, const std::string& location,
                              bool simulated);

private:
    int fd_ = -1;
    std::string path_;
    pid_t holder_ = 0;
    std::string error_;
};
