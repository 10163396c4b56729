#pragma once

#include "vhl2/src/Bus.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

struct libusb_device_handle;
struct libusb_transfer;

namespace VHL2 {

// One opened device: the bus's control transfers as asynchronous libusb
// transfers, completed on the bus's event thread.
class LibusbHandle : public BusHandle {
public:
    // `keepAlive` holds the libusb context for as long as the handle lives.
    LibusbHandle(std::shared_ptr<void> keepAlive, libusb_device_handle* handle);
    ~LibusbHandle() override;

    uint32_t submit(tBusTransfer& transfer) override;
    uint32_t cancel(tBusTransfer& transfer) override;
    uint32_t resetPort() override;

private:
    struct tInFlight;
    static void transferCallback(libusb_transfer* transfer);
    void claimFor(const tSetupPacket& setup);

    std::shared_ptr<void> keepAlive_;
    libusb_device_handle* handle_;
    std::mutex lock_;
    std::map<tBusTransfer*, tInFlight*> inFlight_;
    std::atomic<uint32_t> claimed_{0}; // interfaces this handle claimed, one bit each
};

} // namespace VHL2
