#pragma once

#include "vhl2/src/Bus.h"

#include <memory>
#include <string>

namespace VHL2 {

// The system's USB bus through libusb-1.0, with the HID nodes (hidraw) beside
// it. One event-handling thread completes the transfers and reports hot-plug
// arrivals and removals.
//
// Install it with setCurrentBus(LibusbBus::create(error)).
class LibusbBus : public Bus {
public:
    // Null, with `error` saying why, when libusb cannot start.
    static std::shared_ptr<LibusbBus> create(std::string& error);
    ~LibusbBus() override;

    bool listDevices(std::vector<tBusDevice>& devices) override;
    std::unique_ptr<BusHandle> open(const tBusDevice& device) override;
    std::unique_ptr<HidHandle> openHid(const tBusDevice& device) override;
    void setHotplugListener(BusHotplugListener* listener) override;

    struct Core;

private:
    explicit LibusbBus(std::shared_ptr<Core> core);

    std::shared_ptr<Core> core_;
};

} // namespace VHL2
