#include "uia/src/linux/Poller.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace UIA {

std::unique_ptr<MessageWaiter> createMessageWaiter() {
    return std::make_unique<Poller>();
}

Poller::Poller() : wakeDescriptor_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Poller::~Poller() {
    if (wakeDescriptor_ >= 0)
        close(wakeDescriptor_);
}

int Poller::addSource(int descriptor, Handler onReady, PendingCheck hasPending) {
    const int id = nextId_++;
    descriptors_.clear();
    sources_.push_back({id, descriptor, std::move(onReady), std::move(hasPending)});
    return id;
}

void Poller::removeSource(int sourceId) {
    for (auto it = sources_.begin(); it != sources_.end(); ++it) {
        if (it->id == sourceId) {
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

bool Poller::wait(int timeoutMs) {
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

    // Rebuilt only when the sources change: an idle loop allocates nothing per wake.
    if (descriptors_.size() != sources_.size() + 1) {
        descriptors_.assign(1, {wakeDescriptor_, POLLIN, 0});
        ids_.clear();
        for (const tSource& source : sources_) {
            descriptors_.push_back({source.descriptor, POLLIN, 0});
            ids_.push_back(source.id);
        }
    }
    std::vector<pollfd>& descriptors = descriptors_;
    int count;
    do {
        count = poll(descriptors.data(), descriptors.size(), timeoutMs);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        readyIds_.swap(ready);
        return false;
    }

    if (descriptors[0].revents) {
        std::uint64_t value;
        while (read(wakeDescriptor_, &value, sizeof value) > 0) {
        }
    }
    // Ids, not sources: a handler may add or remove sources.
    for (std::size_t i = 1; i < descriptors.size(); ++i)
        if (descriptors[i].revents)
            ready.push_back(ids_[i - 1]);
    runReady();
    return true;
}

void Poller::wake() {
    const std::uint64_t one = 1;
    // A full counter already means "wake up"; nothing is lost when this fails.
    [[maybe_unused]] auto written = write(wakeDescriptor_, &one, sizeof one);
}

} // namespace UIA
