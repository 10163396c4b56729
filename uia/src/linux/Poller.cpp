#include "uia/src/linux/Poller.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace UIA {

std::unique_ptr<MessageWaiter> createMessageWaiter() {
    return std::make_unique<Poller>();
}

Poller::Poller()
    : wakeDescriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      epollDescriptor_(epoll_create1(EPOLL_CLOEXEC)) {
    // Descriptors registered once wait at the cost of one: an idle wake does
    // not walk every socket as poll() would.
    watched_ = epollDescriptor_ >= 0 && watch(wakeDescriptor_, kWakeId);
}

Poller::~Poller() {
    if (epollDescriptor_ >= 0)
        close(epollDescriptor_);
    if (wakeDescriptor_ >= 0)
        close(wakeDescriptor_);
}

int Poller::addSource(int descriptor, Handler onReady, PendingCheck hasPending) {
    const int id = nextId_++;
    descriptors_.clear();
    sources_.push_back({id, descriptor, std::move(onReady), std::move(hasPending)});
    // One that cannot be registered (the same descriptor twice) is served by poll() from now on.
    if (watched_ && !watch(descriptor, id))
        watched_ = false;
    return id;
}

void Poller::removeSource(int sourceId) {
    for (auto it = sources_.begin(); it != sources_.end(); ++it) {
        if (it->id == sourceId) {
            if (epollDescriptor_ >= 0)
                epoll_ctl(epollDescriptor_, EPOLL_CTL_DEL, it->descriptor, nullptr);
            sources_.erase(it);
            descriptors_.clear();
            return;
        }
    }
}

void Poller::runHandler(int sourceId) {
    // A handler may add or remove sources, so it is looked up and copied first.
    for (const tSource& source : sources_) {
        if (source.id == sourceId) {
            Handler handler = source.onReady;
            handler();
            return;
        }
    }
}

int Poller::addPeriodic(int periodMs, Handler onDue) {
    const int id = nextId_++;
    const auto period = std::chrono::milliseconds(periodMs > 0 ? periodMs : 1);
    periodics_.push_back({id, period, std::chrono::steady_clock::now() + period, std::move(onDue)});
    return id;
}

void Poller::removePeriodic(int periodicId) {
    for (auto it = periodics_.begin(); it != periodics_.end(); ++it) {
        if (it->id == periodicId) {
            periodics_.erase(it);
            return;
        }
    }
}

int Poller::timeoutUntilDue(int timeoutMs) const {
    if (periodics_.empty())
        return timeoutMs;
    const auto now = std::chrono::steady_clock::now();
    auto first = periodics_.front().due;
    for (const tPeriodic& p : periodics_)
        first = std::min(first, p.due);
    // Rounded up: waking a little early would only mean a second wait.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - now).count();
    const int due = left < 0 ? 0 : int(left);
    return timeoutMs < 0 ? due : std::min(timeoutMs, due);
}

bool Poller::runDue() {
    if (periodics_.empty())
        return false;
    const auto now = std::chrono::steady_clock::now();
    // Taken for this call and given back, as a call may wait again nested:
    // a tick allocates nothing.
    std::vector<int> due;
    due.swap(dueIds_);
    due.clear();
    for (tPeriodic& p : periodics_) {
        if (p.due > now)
            continue;
        p.due += p.period;
        if (p.due <= now)
            p.due = now + p.period; // missed periods make one call, as a coalesced timer would
        due.push_back(p.id);
    }
    // A call may add or remove periodics, so each is looked up by its id.
    for (int id : due)
        for (const tPeriodic& p : periodics_)
            if (p.id == id) {
                Handler handler = p.onDue;
                handler();
                break;
            }
    const bool ran = !due.empty();
    due.clear();
    dueIds_.swap(due);
    return ran;
}

bool Poller::wait(int timeoutMs) {
    if (runDue())
        return true;
    // A handler may wait again, nested, so this wait takes the list for itself
    // and gives it back afterwards: its capacity stays, an idle wake allocates nothing.
    std::vector<int> ready;
    ready.swap(readyIds_);
    ready.clear();
    const auto runReady = [this, &ready] {
        for (int id : ready)
            runHandler(id);
        ready.clear();
        readyIds_.swap(ready);
    };

    // Data already buffered in user space (Xlib's queue) would not wake poll().
    for (const tSource& source : sources_)
        if (source.hasPending && source.hasPending())
            ready.push_back(source.id);
    if (!ready.empty()) {
        runReady();
        return true;
    }

    const int timeout = timeoutUntilDue(timeoutMs);
    const int count = foreign_   ? waitWithForeign(ready, timeout)
                      : watched_ ? waitWatched(ready, timeout)
                                 : pollAll(ready, timeout);
    if (count <= 0) {
        readyIds_.swap(ready);
        return runDue();
    }
    runReady();
    runDue();
    return true;
}

bool Poller::setForeignLoop(ForeignLoop* loop) {
    foreign_ = loop;
    return true;
}

int Poller::waitWithForeign(std::vector<int>& ready, int timeoutMs) {
    ForeignLoop* foreign = foreign_;
    foreignDescriptors_.clear();
    const int foreignTimeout = foreign->prepare(foreignDescriptors_);
    if (foreignTimeout >= 0 && (timeoutMs < 0 || foreignTimeout < timeoutMs))
        timeoutMs = foreignTimeout;
    // Our own descriptors sit behind the epoll descriptor, which poll() can
    // watch like any other; without epoll they are listed one by one.
    combined_.clear();
    std::size_t own = 1;
    if (watched_) {
        combined_.push_back({epollDescriptor_, POLLIN, 0});
    } else {
        combined_.push_back({wakeDescriptor_, POLLIN, 0});
        for (const tSource& source : sources_)
            combined_.push_back({source.descriptor, POLLIN, 0});
        own = combined_.size();
    }
    for (const ForeignLoop::tDescriptor& d : foreignDescriptors_)
        combined_.push_back({d.descriptor, d.events, 0});
    int count;
    do {
        count = poll(combined_.data(), combined_.size(), timeoutMs);
    } while (count < 0 && errno == EINTR);
    for (std::size_t i = 0; i < foreignDescriptors_.size(); ++i)
        foreignDescriptors_[i].ready = count > 0 ? combined_[own + i].revents : 0;
    // The foreign work runs first: our handlers may wait again, nested, and
    // the foreign loop must be through with this round before that.
    const bool foreignRan = foreign->dispatch(foreignDescriptors_);
    if (count <= 0)
        return foreignRan ? 1 : count;
    int ours = 0;
    if (watched_) {
        if (combined_[0].revents)
            ours = waitWatched(ready, 0);
    } else {
        if (combined_[0].revents)
            drainWake();
        for (std::size_t i = 1; i < own; ++i)
            if (combined_[i].revents) {
                ready.push_back(sources_[i - 1].id);
                ++ours;
            }
    }
    // Foreign work done counts as something ready: the caller looks at its queue again.
    return ours > 0 ? ours : 1;
}

int Poller::waitWatched(std::vector<int>& ready, int timeoutMs) {
    epoll_event events[kEventsPerWait];
    int count;
    do {
        count = epoll_wait(epollDescriptor_, events, kEventsPerWait, timeoutMs);
    } while (count < 0 && errno == EINTR);
    for (int i = 0; i < count; ++i) {
        const int id = int(events[i].data.u64);
        if (id == kWakeId)
            drainWake();
        else
            ready.push_back(id);
    }
    return count;
}

int Poller::pollAll(std::vector<int>& ready, int timeoutMs) {
    // Rebuilt only when the sources change: an idle loop allocates nothing per wake.
    if (descriptors_.size() != sources_.size() + 1) {
        descriptors_.assign(1, {wakeDescriptor_, POLLIN, 0});
        ids_.clear();
        for (const tSource& source : sources_) {
            descriptors_.push_back({source.descriptor, POLLIN, 0});
            ids_.push_back(source.id);
        }
    }
    int count;
    do {
        count = poll(descriptors_.data(), descriptors_.size(), timeoutMs);
    } while (count < 0 && errno == EINTR);
    if (count <= 0)
        return count;
    if (descriptors_[0].revents)
        drainWake();
    // Ids, not sources: a handler may add or remove sources.
    for (std::size_t i = 1; i < descriptors_.size(); ++i)
        if (descriptors_[i].revents)
            ready.push_back(ids_[i - 1]);
    return count;
}

void Poller::drainWake() {
    std::uint64_t value;
    while (read(wakeDescriptor_, &value, sizeof value) > 0) {
    }
}

bool Poller::watch(int descriptor, int id) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = std::uint64_t(id);
    return epoll_ctl(epollDescriptor_, EPOLL_CTL_ADD, descriptor, &event) == 0;
}

void Poller::wake() {
    const std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing is lost when this fails.
    [[maybe_unused]] auto written = write(wakeDescriptor_, &one, sizeof one);
}

} // namespace UIA
