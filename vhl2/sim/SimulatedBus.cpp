/*
 * Simulates a USB bus whose ports each hold a KeyboardModel, and hands out BusHandle and HidHandle
 * objects for them. Core keeps the ports under one mutex. Every call first brings back the
 * keyboards whose return time has come. Under the lock it lets a keyboard answer and applies any
 * departure the keyboard reports, collecting device changes and finished transfers. With the lock
 * released it then runs completions and, after them, hotplug notifications. Handles remember a
 * port index and the port's generation, so a handle opened before a departure finds the device
 * gone even after the keyboard returns.
 */
#include "vhl2/sim/SimulatedBus.h"

#include "gp/src/common/Clock.h"
#include "vhl2/sim/KeyboardModel.h"
#include "vhl2/src/SystemError.h"

#include <algorithm>
#include <mutex>

namespace VHL2 {

namespace {

// Ports are only ever appended, so an index stays valid for the bus's lifetime.
struct tPort {
    std::unique_ptr<KeyboardModel> keyboard;
    std::string location;
    bool present = false;
    bool returning = false;
    GP::Clock::TimePoint returnAt{};
    // Incremented on every arrival. A handle created under an older generation fails rather than
    // speaking to the re-enumerated device.
    uint32_t generation = 0; // a new device instance after every arrival
    // Transfers the keyboard left unanswered. Each ends through cancel or, with kErrorDeviceGone,
    // when the port departs.
    std::vector<tBusTransfer*> pending;
};

struct tChange {
    tBusDevice device;
    bool removed;
};

std::string hidLocation(const std::string& location) {
    return location + ":1.2";
}

} // namespace

struct SimulatedBus::Core {
    // Mutable so that const members such as portCount can take it.
    mutable std::mutex lock;
    std::vector<tPort> ports;
    // When false, listDevices fails.
    bool listable = true;
    // Kept apart from lock so listener callbacks run with lock released and can call back into the
    // bus.
    std::mutex listenerLock; // held while a listener is called
    BusHotplugListener* listener = nullptr;

    // The devices a present port shows: the USB device and, in application mode, its HID node.
    static void devicesOf(const tPort& port, std::vector<tBusDevice>& out) {
        const KeyboardModel& k = *port.keyboard;
        // In DFU mode a port shows only the USB device; in application mode it also shows the HID
        // node.
        out.push_back({port.location, 0x17CC, k.productId(), k.revision(), false});
        if (!k.inDfuMode())
            out.push_back({hidLocation(port.location), 0x17CC, k.productId(), k.revision(), true});
    }

    // With the lock held: the port leaves the bus; its pending transfers end.
    void depart(tPort& port, bool returns, std::vector<tChange>& changes,
                std::vector<tBusTransfer*>& ended) {
        // devicesOf runs before reenumerate, so after a detach the removal lists the devices the
        // host saw in application mode, HID node included.
        std::vector<tBusDevice> devices;
        devicesOf(port, devices);
        for (const tBusDevice& d : devices)
            changes.push_back({d, true});
        for (tBusTransfer* t : port.pending) {
            t->error = kErrorDeviceGone;
            ended.push_back(t);
        }
        port.pending.clear();
        port.present = false;
        port.returning = returns;
        if (returns)
            port.returnAt = GP::currentClock().now() +
                            std::chrono::milliseconds(port.keyboard->config().returnMs);
    }

    void arrive(tPort& port, std::vector<tChange>& changes) {
        port.present = true;
        port.returning = false;
        // The bump is what makes every existing handle for this port stale.
        ++port.generation;
        std::vector<tBusDevice> devices;
        devicesOf(port, devices);
        for (const tBusDevice& d : devices)
            changes.push_back({d, false});
    }

    void applyDeparture(tPort& port, std::vector<tChange>& changes,
                        std::vector<tBusTransfer*>& ended) {
        switch (port.keyboard->takeDeparture()) {
        case KeyboardModel::eDeparture::kStays:
            break;
        case KeyboardModel::eDeparture::kReturns:
            depart(port, true, changes, ended);
            break;
        case KeyboardModel::eDeparture::kGone:
            depart(port, false, changes, ended);
            break;
        }
    }

    void collectDue(std::vector<tChange>& changes) {
        const auto now = GP::currentClock().now();
        for (tPort& port : ports) {
            if (port.returning && now >= port.returnAt) {
                // reenumerate runs before arrive, so the arrival announces the new mode, product
                // id and revision.
                port.keyboard->reenumerate();
                arrive(port, changes);
            }
        }
    }

    // Without the lock: completions and notifications, in that order.
    void deliver(const std::vector<tChange>& changes, const std::vector<tBusTransfer*>& ended) {
        // Completions run first and notifications second. Both run without lock, because a
        // callback that called submit or listDevices would otherwise block on the non-recursive
        // mutex.
        for (tBusTransfer* t : ended)
            t->completion->transferDone(*t);
        if (changes.empty())
            return;
        // Holding listenerLock while calling the listener means setHotplugListener waits for any
        // notifications in progress.
        std::lock_guard<std::mutex> guard(listenerLock);
        if (listener) {
            for (const tChange& c : changes)
                listener->busDeviceChanged(c.device, c.removed);
        }
    }

    void processDue() {
        std::vector<tChange> changes;
        {
            std::lock_guard<std::mutex> guard(lock);
            collectDue(changes);
        }
        deliver(changes, {});
    }

    tPort* find(const tBusDevice& device, bool hid) {
        for (tPort& port : ports) {
            if (!port.present)
                continue;
            const std::string location = hid ? hidLocation(port.location) : port.location;
            // A HID lookup also needs the keyboard to be in application mode, as a DFU-mode port
            // has no HID node.
            if (location == device.location && port.keyboard->productId() == device.productId &&
                device.vendorId == 0x17CC && (!hid || !port.keyboard->inDfuMode()))
                return &port;
        }
        return nullptr;
    }
};

namespace {

// One opened device instance; it is gone once the keyboard left the bus.
class SimulatedHandle : public BusHandle {
public:
    SimulatedHandle(std::shared_ptr<SimulatedBus::Core> core, size_t port, uint32_t generation)
        : core_(std::move(core)), port_(port), generation_(generation) {}

    uint32_t submit(tBusTransfer& transfer) override {
        // Due returns are processed first, so a keyboard whose return time has passed is already a
        // new generation when the check below runs.
        core_->processDue();
        std::vector<tChange> changes;
        std::vector<tBusTransfer*> ended;
        {
            std::lock_guard<std::mutex> guard(core_->lock);
            tPort& port = core_->ports[port_];
            if (!port.present || port.generation != generation_)
                return kErrorDeviceGone;
            uint32_t length = 0;
            const KeyboardModel::eReply reply =
                port.keyboard->handleSetup(transfer.setup, transfer.data, length);
            switch (reply) {
            case KeyboardModel::eReply::kAck:
                transfer.error = 0;
                // IN transfers report the reply size. OUT transfers report the whole wLength as
                // sent.
                transfer.actualLength =
                    (transfer.setup.requestType & 0x80) ? length : transfer.setup.length;
                break;
            case KeyboardModel::eReply::kStall:
                transfer.error = kErrorGeneralFailure;
                break;
            case KeyboardModel::eReply::kUnplugged:
                transfer.error = kErrorDeviceGone;
                break;
            case KeyboardModel::eReply::kNoAnswer:
                // No completion yet: the transfer waits for cancel or a departure.
                port.pending.push_back(&transfer);
                break;
            }
            if (reply != KeyboardModel::eReply::kNoAnswer)
                ended.push_back(&transfer);
            // The transfer that triggered a departure is already in ended, so its completion runs
            // before those of the pending transfers that the departure ends.
            core_->applyDeparture(port, changes, ended);
        }
        core_->deliver(changes, ended);
        // 0 only means the transfer was taken; its result arrives through the completion, except
        // in the early return above.
        return 0;
    }

    uint32_t cancel(tBusTransfer& transfer) override {
        {
            std::lock_guard<std::mutex> guard(core_->lock);
            auto& pending = core_->ports[port_].pending;
            const auto it = std::find(pending.begin(), pending.end(), &transfer);
            // A transfer that already completed is not pending. Cancelling it returns 0 with no
            // second completion.
            if (it == pending.end())
                return 0;
            pending.erase(it);
        }
        transfer.error = kErrorCancelled;
        // The completion runs after lock is released, as in deliver.
        transfer.completion->transferDone(transfer);
        return 0;
    }

    uint32_t resetPort() override {
        core_->processDue();
        std::vector<tChange> changes;
        std::vector<tBusTransfer*> ended;
        {
            std::lock_guard<std::mutex> guard(core_->lock);
            tPort& port = core_->ports[port_];
            if (!port.present || port.generation != generation_)
                return kErrorDeviceGone;
            // portReset always asks to return, so the port departs now and comes back after
            // returnMs. The mode it comes back in depends on whether the keyboard was in
            // appDETACH.
            port.keyboard->portReset();
            core_->applyDeparture(port, changes, ended);
        }
        core_->deliver(changes, ended);
        return 0;
    }

private:
    std::shared_ptr<SimulatedBus::Core> core_;
    size_t port_;
    uint32_t generation_;
};

// The HID node of a keyboard in application mode: attributes and strings from its descriptors.
class SimulatedHidHandle : public HidHandle {
public:
    SimulatedHidHandle(std::shared_ptr<SimulatedBus::Core> core, size_t port, uint32_t generation)
        : core_(std::move(core)), port_(port), generation_(generation) {}

    // Attributes come straight from the model rather than from its descriptors.
    bool attributes(uint16_t& vendorId, uint16_t& productId, uint16_t& version) override {
        std::lock_guard<std::mutex> guard(core_->lock);
        const KeyboardModel* k = keyboard();
        if (!k)
            return false;
        vendorId = 0x17CC;
        productId = k->productId();
        version = k->revision();
        return true;
    }

    bool string(eString which, GP::String& text) override {
        std::lock_guard<std::mutex> guard(core_->lock);
        const KeyboardModel* k = keyboard();
        if (!k)
            return false;
        const std::string value = which == kManufacturer ? k->manufacturer()
                                  : which == kProduct    ? k->product()
                                                         : k->serial();
        // An empty value, such as a missing serial, counts as no string.
        if (value.empty())
            return false;
        text = GP::fromUtf8(value);
        return true;
    }

private:
    // Callers hold core_->lock. Null when the keyboard left, came back as a new generation, or is
    // in DFU mode.
    const KeyboardModel* keyboard() const {
        const tPort& port = core_->ports[port_];
        if (!port.present || port.generation != generation_ || port.keyboard->inDfuMode())
            return nullptr;
        return port.keyboard.get();
    }

    std::shared_ptr<SimulatedBus::Core> core_;
    size_t port_;
    uint32_t generation_;
};

} // namespace

SimulatedBus::SimulatedBus() : core_(std::make_shared<Core>()) {}

SimulatedBus::~SimulatedBus() = default;

std::shared_ptr<SimulatedBus> SimulatedBus::fromDescription(const std::string& text,
                                                            std::string& error) {
    std::vector<tKeyboardConfig> keyboards;
    // Parse errors come back through error with a null bus.
    if (!parseKeyboardDescriptions(text, keyboards, error))
        return nullptr;
    auto bus = std::make_shared<SimulatedBus>();
    for (const tKeyboardConfig& config : keyboards)
        bus->plug(config);
    return bus;
}

size_t SimulatedBus::plug(const tKeyboardConfig& config) {
    std::vector<tChange> changes;
    size_t index;
    {
        std::lock_guard<std::mutex> guard(core_->lock);
        index = core_->ports.size();
        core_->ports.emplace_back();
        tPort& port = core_->ports.back();
        port.keyboard = std::make_unique<KeyboardModel>(config);
        // Locations are "1-" followed by the 1-based port index: the first port is "1-1".
        port.location = "1-" + std::to_string(index + 1);
        core_->arrive(port, changes);
    }
    core_->deliver(changes, {});
    return index;
}

void SimulatedBus::unplug(size_t port) {
    std::vector<tChange> changes;
    std::vector<tBusTransfer*> ended;
    {
        std::lock_guard<std::mutex> guard(core_->lock);
        // at() throws on an index that was never plugged.
        tPort& p = core_->ports.at(port);
        if (p.present)
            core_->depart(p, false, changes, ended);
        p.returning = false;
    }
    core_->deliver(changes, ended);
}

size_t SimulatedBus::portCount() const {
    std::lock_guard<std::mutex> guard(core_->lock);
    return core_->ports.size();
}

bool SimulatedBus::isPresent(size_t port) const {
    core_->processDue();
    std::lock_guard<std::mutex> guard(core_->lock);
    return core_->ports.at(port).present;
}

KeyboardModel& SimulatedBus::keyboard(size_t port) {
    std::lock_guard<std::mutex> guard(core_->lock);
    return *core_->ports.at(port).keyboard;
}

void SimulatedBus::setListable(bool listable) {
    std::lock_guard<std::mutex> guard(core_->lock);
    core_->listable = listable;
}

bool SimulatedBus::processDueEvents() {
    core_->processDue();
    std::lock_guard<std::mutex> guard(core_->lock);
    // True while some keyboard is still waiting to return, so a caller can keep polling until this
    // returns false.
    return std::any_of(core_->ports.begin(), core_->ports.end(),
                       [](const tPort& port) { return port.returning; });
}

size_t SimulatedBus::pendingTransfers() const {
    std::lock_guard<std::mutex> guard(core_->lock);
    size_t count = 0;
    for (const tPort& port : core_->ports)
        count += port.pending.size();
    return count;
}

// Devices are appended to the caller's vector, which is not cleared first.
bool SimulatedBus::listDevices(std::vector<tBusDevice>& devices) {
    core_->processDue();
    std::lock_guard<std::mutex> guard(core_->lock);
    if (!core_->listable)
        return false;
    for (const tPort& port : core_->ports) {
        if (port.present)
            Core::devicesOf(port, devices);
    }
    return true;
}

std::unique_ptr<BusHandle> SimulatedBus::open(const tBusDevice& device) {
    core_->processDue();
    std::lock_guard<std::mutex> guard(core_->lock);
    tPort* port = core_->find(device, false);
    // A HID entry is refused here; it must go through openHid.
    if (!port || device.isHid)
        return nullptr;
    // The handle keeps an index, because plug can grow the vector and move the ports.
    const size_t index = static_cast<size_t>(port - core_->ports.data());
    return std::make_unique<SimulatedHandle>(core_, index, port->generation);
}

std::unique_ptr<HidHandle> SimulatedBus::openHid(const tBusDevice& device) {
    core_->processDue();
    std::lock_guard<std::mutex> guard(core_->lock);
    tPort* port = core_->find(device, true);
    // Only a HID entry opens here; a USB device entry is refused.
    if (!port || !device.isHid)
        return nullptr;
    const size_t index = static_cast<size_t>(port - core_->ports.data());
    return std::make_unique<SimulatedHidHandle>(core_, index, port->generation);
}

void SimulatedBus::setHotplugListener(BusHotplugListener* listener) {
    std::lock_guard<std::mutex> guard(core_->listenerLock);
    core_->listener = listener;
}

} // namespace VHL2
