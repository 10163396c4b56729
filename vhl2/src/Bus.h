#pragma once

#include "gp/src/common/String.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VHL2 {

// The USB bus under the driver shim. Two implementations: the simulated bus
// (keyboards that live in the process) and the system's bus.
//
// Contract, for every implementation:
// - Every operation may be called from any thread.
// - Error codes are those of SystemError.h; a device that left the bus gives
//   kErrorDeviceGone, a stalled request kErrorGeneralFailure.
// - A transfer completes exactly once, through its completion, whether it
//   succeeded, failed, was cancelled or the device left. The completion may run
//   before submit() returns, on the submitting thread, or later on a thread of
//   the bus. It must not block.
// - A handle is destroyed only when none of its transfers is outstanding.

// One device instance present on the bus.
struct tBusDevice {
    std::string location; // unique per device instance while present, lower case ("3-1.4")
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t revision = 0; // bcdDevice, or the HID version number
    bool isHid = false;    // a HID node, reached through openHid()
};

struct tSetupPacket {
    uint8_t requestType = 0; // bmRequestType; bit 7 set: device to host
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
};

struct tBusTransfer;

class BusCompletion {
public:
    virtual void transferDone(tBusTransfer& transfer) = 0;

protected:
    virtual ~BusCompletion() = default;
};

struct tBusTransfer {
    tSetupPacket setup;
    uint8_t* data = nullptr; // setup.length bytes, sent or received
    BusCompletion* completion = nullptr;
    void* user = nullptr; // the submitter's own
    // Written by the bus before the completion runs.
    uint32_t error = 0;
    uint32_t actualLength = 0;
    void* busPrivate = nullptr; // the bus's own
};

class BusHandle {
public:
    virtual ~BusHandle() = default;
    // Starts one control transfer. 0: started and will complete; any other code:
    // not started, and no completion follows.
    virtual uint32_t submit(tBusTransfer& transfer) = 0;
    // Makes an outstanding transfer complete early with kErrorCancelled (or with
    // its real result when it finished meanwhile). Not outstanding: nothing
    // happens and 0 is returned. Non-zero: the cancel could not be requested.
    virtual uint32_t cancel(tBusTransfer& transfer) = 0;
    // A port reset, synchronous. The device may leave the bus and come back.
    virtual uint32_t resetPort() = 0;
};

class HidHandle {
public:
    enum eString { kManufacturer, kProduct, kSerialNumber };
    virtual ~HidHandle() = default;
    virtual bool attributes(uint16_t& vendorId, uint16_t& productId, uint16_t& version) = 0;
    virtual bool string(eString which, GP::String& text) = 0;
};

class BusHotplugListener {
public:
    // Called from any thread of the bus; must not call back into the bus.
    virtual void busDeviceChanged(const tBusDevice& device, bool removed) = 0;

protected:
    virtual ~BusHotplugListener() = default;
};

class Bus {
public:
    virtual ~Bus() = default;
    // The devices present now. False when the bus cannot be listed.
    virtual bool listDevices(std::vector<tBusDevice>& devices) = 0;
    // The present instance at `device.location` with the same vendor and product
    // id; null when there is none or it cannot be opened.
    virtual std::unique_ptr<BusHandle> open(const tBusDevice& device) = 0;
    virtual std::unique_ptr<HidHandle> openHid(const tBusDevice& device) = 0;
    // At most one listener; null removes it. Changes are reported from now on.
    virtual void setHotplugListener(BusHotplugListener* listener) = 0;
};

// The bus of the process. Without one installed: a bus that cannot be listed.
std::shared_ptr<Bus> currentBus();
// Installs `bus` and forwards its hot-plug changes to the device notifications.
void setCurrentBus(std::shared_ptr<Bus> bus);

// Installs a bus for the lifetime of this object (tests, the simulation).
class ScopedBus {
public:
    explicit ScopedBus(std::shared_ptr<Bus> bus);
    ~ScopedBus();
    ScopedBus(const ScopedBus&) = delete;
    ScopedBus& operator=(const ScopedBus&) = delete;

private:
    std::shared_ptr<Bus> previous_;
};

} // namespace VHL2
