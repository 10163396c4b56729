/*
 * Keeps one bus for the whole process behind a mutex and swaps it on request. Until a bus is
 * installed it holds one that lists and opens nothing. Each installed bus gets a listener that
 * turns its hot-plug changes into device interface broadcasts. ScopedBus installs a bus and puts
 * the earlier one back when it ends.
 */
#include "vhl2/src/Bus.h"

#include "gp/src/common/DeviceNotificationHelper.h"
#include "vhl2/src/InterfaceListing.h"

#include <mutex>

namespace VHL2 {
namespace {

// Stands in until a bus is installed: nothing can be listed or opened.
class AbsentBus : public Bus {
public:
    bool listDevices(std::vector<tBusDevice>&) override { return false; }
    std::unique_ptr<BusHandle> open(const tBusDevice&) override { return nullptr; }
    std::unique_ptr<HidHandle> openHid(const tBusDevice&) override { return nullptr; }
    void setHotplugListener(BusHotplugListener*) override {}
};

// Turns a bus change into one interface broadcast per class the device is in.
class HotplugForwarder : public BusHotplugListener {
public:
    void busDeviceChanged(const tBusDevice& device, bool removed) override {
        // Posts one broadcast per entry of interfacesOf(device), with that entry's class GUID and
        // path; a device with no entries posts nothing.
        for (const auto& entry : interfacesOf(device)) {
            GP::tDeviceInterfaceBroadcast broadcast;
            broadcast.classGuid = entry.first;
            broadcast.path = entry.second;
            GP::DeviceNotificationHelper::instance().postInterfaceChange(removed, broadcast);
        }
    }
};

std::mutex& busLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Bus>& installed() {
    // Created on first use, so currentBus() never returns null.
    static std::shared_ptr<Bus> bus = std::make_shared<AbsentBus>();
    return bus;
}

HotplugForwarder& forwarder() {
    static HotplugForwarder instance;
    return instance;
}

} // namespace

std::shared_ptr<Bus> currentBus() {
    std::lock_guard<std::mutex> lock(busLock());
    return installed();
}

void setCurrentBus(std::shared_ptr<Bus> bus) {
    // Null installs a fresh absent bus instead of leaving no bus at all.
    if (!bus)
        bus = std::make_shared<AbsentBus>();
    std::shared_ptr<Bus> previous;
    {
        std::lock_guard<std::mutex> lock(busLock());
        previous = installed();
        installed() = bus;
    }
    // The listener calls run after the lock is released, so the mutex covers only the swap; the
    // old bus is detached before the new one is attached.
    previous->setHotplugListener(nullptr);
    bus->setHotplugListener(&forwarder());
}

// previous_ is read before the new bus goes in, so the destructor can restore it; nested scopes
// must end in reverse order.
ScopedBus::ScopedBus(std::shared_ptr<Bus> bus) : previous_(currentBus()) {
    setCurrentBus(std::move(bus));
}

ScopedBus::~ScopedBus() {
    setCurrentBus(previous_);
}

} // namespace VHL2
