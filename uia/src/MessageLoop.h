#pragma once

#include "uia/src/Message.h"
#include "uia/src/MessageWaiter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace UIA {

class Application;
class TimerManager;

// The message queue and loop of the UI thread. Messages come from other
// threads (post), from the platform's sources through the waiter, and from the
// UI thread itself; all are dispatched on the thread that created the loop.
class MessageLoop {
public:
    explicit MessageLoop(std::unique_ptr<MessageWaiter> waiter = createMessageWaiter());
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    // The loop of the UI thread: the first one created and still alive.
    static MessageLoop* ui();

    // Safe from any thread.
    void post(tMessage message);
    void postCall(std::function<void()> call);
    void postQuit();

    // Waits for the next message; false when it is the quit message.
    bool getMessage(tMessage& message);
    // Takes a message only when one is ready now.
    bool peekMessage(tMessage& message);
    void dispatch(tMessage& message);

    // Runs until the application sets its quit flag (or a quit message arrives).
    void run(Application& application);
    // For tests and modal waits: dispatches until `done`, the time-out or the
    // quit message, which stays queued for the outer loop; the timer manager,
    // when given, gets the starvation check.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                  TimerManager* timers = nullptr);

    // A restricted pump for a thread that is busy inside a handler: waits up to
    // `timeoutMs` on the platform's sources (the display answers the window
    // manager's pings while it reads), then hands each message queued now to
    // `triage`. Served messages are dispatched, dropped ones discarded, kept
    // ones stay queued in their order for the loop that runs after the busy
    // handler returns.
    enum class eTriage { kServe, kDrop, kKeep };
    void serveRestricted(int timeoutMs, const std::function<eTriage(const tMessage&)>& triage);

    // Drops the queued messages of a target that is going away.
    void forgetTarget(const EventTarget* target);

    MessageWaiter& waiter() { return *waiter_; }
    bool isLoopThread() const { return std::this_thread::get_id() == thread_; }

private:
    bool takeQueued(tMessage& message);
    void handle(tMessage& message, TimerManager* timers);

    std::unique_ptr<MessageWaiter> waiter_;
    std::thread::id thread_;
    std::mutex mutex_;
    // Taken from `head_` on; emptied in place, so a loop that keeps up with its
    // messages reuses the same storage and allocates nothing per message.
    std::vector<tMessage> queue_;
    std::size_t head_ = 0;
};

// Runs `call` on the UI thread's loop; false when there is no loop. Safe from any thread.
bool postToUIThread(std::function<void()> call);

} // namespace UIA
