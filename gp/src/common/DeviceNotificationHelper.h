#pragma once

#include "gp/src/common/String.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace GP {

// A device interface class, in the byte order of the system's GUID record.
using tGuid = std::array<uint8_t, 16>;

// What a device-interface arrival or removal carries.
struct tDeviceInterfaceBroadcast {
    tGuid classGuid{};
    String path;
};

// Receives device changes on the UI thread. Every operation has an empty default.
class DeviceNotificationListener {
public:
    virtual ~DeviceNotificationListener() = default;
    virtual void onDeviceChange(bool /*removed*/) {}
    virtual void onInterfaceChange(bool /*removed*/,
                                   const tDeviceInterfaceBroadcast& /*broadcast*/) {}
    virtual void onVolumeChange(bool /*removed*/, char16_t /*driveLetter*/) {}
};

// One per process. Hot-plug monitors (a USB bus, a simulated bus) post changes
// from any thread; the listeners receive them on the UI thread.
//
// Reaching the UI thread: the UI layer installs a dispatcher that posts a
// function to its message queue. Until one is installed, posted changes wait
// in a queue that the owner of the UI thread drains with deliverPending().
//
// Order for a device-interface change, listener by listener in registration
// order: onDeviceChange, then onInterfaceChange when the listener is still
// registered at the same position. The walk moves on only when the listener is
// still there, so one that unregistered itself does not make its successor be
// skipped. Listeners may register and unregister during a callback.
class DeviceNotificationHelper : public DeviceNotificationListener {
public:
    using Task = std::function<void()>;
    using Dispatcher = std::function<void(Task)>;

    static DeviceNotificationHelper& instance();

    void registerListener(DeviceNotificationListener* listener);
    // Removes the first occurrence.
    void unregisterListener(DeviceNotificationListener* listener);

    // An empty dispatcher restores queueing.
    void setDispatcher(Dispatcher dispatcher);

    void postInterfaceChange(bool removed, const tDeviceInterfaceBroadcast& broadcast);
    // A change of a device of no interface class.
    void postDeviceChange(bool removed);
    // One bit per drive letter, bit 0 = 'A'.
    void postVolumeChange(bool removed, uint32_t unitMask);

    // Delivers the queued changes on the calling thread; returns how many.
    size_t deliverPending();

    // Delivery itself, on the calling thread.
    void deliverInterfaceChange(bool removed, const tDeviceInterfaceBroadcast& broadcast);
    void deliverDeviceChange(bool removed);
    void deliverVolumeChange(bool removed, uint32_t unitMask);

private:
    DeviceNotificationHelper() = default;
    void post(Task task);
    bool isAt(size_t index, DeviceNotificationListener* listener) const;

    mutable std::recursive_mutex listenersLock_;
    std::vector<DeviceNotificationListener*> listeners_;
    std::mutex queueLock_;
    Dispatcher dispatcher_;
    std::deque<Task> queue_;
};

} // namespace GP
