#include "uia/src/MessageLoop.h"

#include "gp/src/common/DeviceNotificationHelper.h"
#include "uia/src/Application.h"
#include "uia/src/EventTarget.h"
#include "uia/src/Events.h"
#include "uia/src/TimerManager.h"

#include <algorithm>

namespace UIA {

namespace {

constexpr long long kConditionPollMs = 10;
constexpr std::size_t kCompactAfter = 64;

// Guards the pointer only; posting itself takes the loop's own lock.
std::mutex gUiLoopMutex;
MessageLoop* gUiLoop = nullptr;

} // namespace

MessageLoop::MessageLoop(std::unique_ptr<MessageWaiter> waiter)
    : waiter_(std::move(waiter)), thread_(std::this_thread::get_id()) {
    {
        std::lock_guard<std::mutex> lock(gUiLoopMutex);
        if (gUiLoop)
            return;
        gUiLoop = this;
    }
    // Device arrivals and removals reach their listeners on this thread; the
    // ones that came before the loop existed are older than any posted from now.
    GP::DeviceNotificationHelper& notifications = GP::DeviceNotificationHelper::instance();
    notifications.setDispatcher(
        [](GP::DeviceNotificationHelper::Task task) { postToUIThread(std::move(task)); });
    notifications.deliverPending();
}

MessageLoop::~MessageLoop() {
    std::lock_guard<std::mutex> lock(gUiLoopMutex);
    if (gUiLoop != this)
        return;
    GP::DeviceNotificationHelper::instance().setDispatcher(nullptr);
    gUiLoop = nullptr;
}

MessageLoop* MessageLoop::ui() {
    std::lock_guard<std::mutex> lock(gUiLoopMutex);
    return gUiLoop;
}

bool postToUIThread(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(gUiLoopMutex);
    if (!gUiLoop)
        return false;
    gUiLoop->postCall(std::move(call));
    return true;
}

void MessageLoop::post(tMessage message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(message));
    }
    // The loop thread looks at the queue before it sleeps; only others must wake it.
    if (!isLoopThread())
        waiter_->wake();
}

void MessageLoop::postCall(std::function<void()> call) {
    tMessage message;
    message.id = kCallMessage;
    message.call = std::move(call);
    post(std::move(message));
}

void MessageLoop::postQuit() {
    tMessage message;
    message.id = kQuitMessage;
    post(std::move(message));
}

bool MessageLoop::takeQueued(tMessage& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (head_ == queue_.size())
        return false;
    message = std::move(queue_[head_++]);
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
    } else if (head_ >= kCompactAfter && 2 * head_ >= queue_.size()) {
        // A queue that never runs empty must not keep what it has handed out.
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(head_));
        head_ = 0;
    }
    return true;
}

bool MessageLoop::getMessage(tMessage& message) {
    while (!takeQueued(message))
        waiter_->wait(-1);
    return message.id != kQuitMessage;
}

bool MessageLoop::peekMessage(tMessage& message) {
    if (takeQueued(message))
        return true;
    waiter_->wait(0);
    return takeQueued(message);
}

void MessageLoop::dispatch(tMessage& message) {
    if (message.call) {
        message.call();
        return;
    }
    if (!message.target)
        return;
    if (message.id == kCommandMessage) {
        auto command = std::uint32_t(message.wParam);
        message.target->handleEvent(kCommandEvent, &command);
        return;
    }
    message.target->handleEvent(message.eventCode, message.data.get());
}

void MessageLoop::handle(tMessage& message, TimerManager* timers) {
    // Posted messages can keep the queue busy for long; the tick must not starve.
    if (timers && isApplicationMessage(message.id))
        timers->tickIfStarved();
    dispatch(message);
}

void MessageLoop::run(Application& application) {
    tMessage message;
    bool quitPosted = false;
    while (getMessage(message)) {
        handle(message, &application.timerManager());
        if (application.quitFlag() && !quitPosted) {
            quitPosted = true;
            postQuit();
        }
    }
}

bool MessageLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                           TimerManager* timers) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        tMessage message;
        if (takeQueued(message)) {
            if (message.id == kQuitMessage) {
                // The quit message is the outer loop's: a modal wait that kept
                // it would leave that loop waiting for ever.
                postQuit();
                return done();
            }
            handle(message, timers);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // `done` may watch state outside the loop, so it is looked at regularly.
        waiter_->wait(int(std::min<long long>(left.count(), kConditionPollMs)));
    }
    return true;
}

void MessageLoop::serveRestricted(int timeoutMs,
                                  const std::function<eTriage(const tMessage&)>& triage) {
    // Kept messages are still queued, so the sources alone decide how long this waits.
    waiter_->wait(timeoutMs);
    std::vector<tMessage> taken;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken.assign(std::make_move_iterator(queue_.begin() + std::ptrdiff_t(head_)),
                     std::make_move_iterator(queue_.end()));
        queue_.clear();
        head_ = 0;
    }
    std::vector<tMessage> kept;
    for (tMessage& message : taken) {
        switch (triage(message)) {
        case eTriage::kServe:
            dispatch(message);
            break;
        case eTriage::kKeep:
            kept.push_back(std::move(message));
            break;
        case eTriage::kDrop:
            break;
        }
    }
    if (kept.empty())
        return;
    // Ahead of what was posted while serving: they came first.
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.insert(queue_.begin() + std::ptrdiff_t(head_), std::make_move_iterator(kept.begin()),
                  std::make_move_iterator(kept.end()));
}

void MessageLoop::forgetTarget(const EventTarget* target) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.erase(std::remove_if(queue_.begin() + std::ptrdiff_t(head_), queue_.end(),
                                [target](const tMessage& m) { return m.target == target; }),
                 queue_.end());
}

} // namespace UIA
