/*
 * Spreads device, interface and volume changes from one shared hub to its registered listeners.
 * Each post method wraps its change in a task. Until a dispatcher is set, tasks wait in a queue
 * that only deliverPending drains, in order, on the calling thread; setDispatcher does not drain
 * it. Afterwards each task goes straight to the dispatcher. queueLock_ guards the queue and the
 * dispatcher and is never held while a task runs. The recursive listenersLock_ is held throughout
 * delivery.
 */
#include "gp/src/common/DeviceNotificationHelper.h"

#include <algorithm>

namespace GP {

DeviceNotificationHelper& DeviceNotificationHelper::instance() {
    static DeviceNotificationHelper helper;
    return helper;
}

void DeviceNotificationHelper::registerListener(DeviceNotificationListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(listenersLock_);
    listeners_.push_back(listener);
}

void DeviceNotificationHelper::unregisterListener(DeviceNotificationListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(listenersLock_);
    const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end())
        listeners_.erase(it);
}

void DeviceNotificationHelper::setDispatcher(Dispatcher dispatcher) {
    std::lock_guard<std::mutex> lock(queueLock_);
    dispatcher_ = std::move(dispatcher);
}

void DeviceNotificationHelper::post(Task task) {
    Dispatcher dispatcher;
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        if (!dispatcher_) {
            queue_.push_back(std::move(task));
            return;
        }
        // The dispatcher is copied and called after the lock is released, so it may post again
        // without deadlocking.
        dispatcher = dispatcher_;
    }
    dispatcher(std::move(task));
}

void DeviceNotificationHelper::postInterfaceChange(bool removed,
                                                   const tDeviceInterfaceBroadcast& broadcast) {
    // The broadcast is captured by value because the task can run after the caller's copy is gone.
    post([this, removed, broadcast] { deliverInterfaceChange(removed, broadcast); });
}

void DeviceNotificationHelper::postDeviceChange(bool removed) {
    post([this, removed] { deliverDeviceChange(removed); });
}

void DeviceNotificationHelper::postVolumeChange(bool removed, uint32_t unitMask) {
    post([this, removed, unitMask] { deliverVolumeChange(removed, unitMask); });
}

// Pops one task at a time under the lock and runs it unlocked. Tasks posted by a running task are
// run in the same call and are included in the returned count.
size_t DeviceNotificationHelper::deliverPending() {
    size_t count = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard<std::mutex> lock(queueLock_);
            if (queue_.empty())
                return count;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
        ++count;
    }
}

// Confirms that the slot still holds the listener just notified; after a removal the index may
// also be past the end.
bool DeviceNotificationHelper::isAt(size_t index, DeviceNotificationListener* listener) const {
    return index < listeners_.size() && listeners_[index] == listener;
}

void DeviceNotificationHelper::deliverInterfaceChange(bool removed,
                                                      const tDeviceInterfaceBroadcast& broadcast) {
    // The lock is re-entrant, so listeners may (un)register from their callbacks.
    std::lock_guard<std::recursive_mutex> lock(listenersLock_);
    size_t i = 0;
    // The index advances only when the current listener is still in its slot. With [A, B], if A
    // unregisters in onDeviceChange, the list becomes [B] and i stays 0, so B then gets both calls
    // and A gets no onInterfaceChange.
    while (i < listeners_.size()) {
        DeviceNotificationListener* listener = listeners_[i];
        listener->onDeviceChange(removed);
        if (!isAt(i, listener))
            continue;
        listener->onInterfaceChange(removed, broadcast);
        if (isAt(i, listener))
            ++i;
    }
}

void DeviceNotificationHelper::deliverDeviceChange(bool removed) {
    std::lock_guard<std::recursive_mutex> lock(listenersLock_);
    // The size is read again on each pass, so a listener appended from a callback is reached in
    // the same delivery.
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->onDeviceChange(removed);
}

void DeviceNotificationHelper::deliverVolumeChange(bool removed, uint32_t unitMask) {
    std::lock_guard<std::recursive_mutex> lock(listenersLock_);
    for (size_t i = 0; i < listeners_.size(); ++i) {
        // Bit n stands for drive letter 'A'+n. A mask of 0x5 gives each listener onVolumeChange
        // with 'A' and then 'C' before the next listener is called.
        for (int bit = 0; bit < 32; ++bit) {
            if (unitMask & (1u << bit))
                listeners_[i]->onVolumeChange(removed, static_cast<char16_t>(u'A' + bit));
        }
    }
}

} // namespace GP
