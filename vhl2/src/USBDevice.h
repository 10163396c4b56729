#pragma once

#include "vhl2/src/ControlSetup.h"
#include "vhl2/src/USBDeviceInfo.h"
#include "vhl2/src/USBDeviceOSHandle.h"

#include <cstdint>
#include <memory>

namespace GP {
class ManualResetEvent;
}

namespace VHL2 {

// One opened device of the keyboards' driver. Requests may come from any
// thread; each thread waits on its own record. The owner must not close or
// destroy the device while another thread has a request outstanding.
class USBDevice {
public:
    static constexpr uint32_t kDefaultTimeoutMs = 500;

    USBDevice();
    virtual ~USBDevice();
    USBDevice(const USBDevice&) = delete;
    USBDevice& operator=(const USBDevice&) = delete;

    // Opens the path and reads the identity (from the path when the device
    // will not tell it); then onOpened(). An open device is closed first.
    bool open(const USBDeviceOSHandle& handle);
    void close();

    bool isOpen() const { return open_; }
    const USBDeviceInfo& info() const { return info_; }
    const USBDeviceOSHandle& path() const { return path_; }

    // Sends one driver request and waits for it at most `timeoutMs` (0 means
    // 500 ms), or until `cancelEvent` is set. Returns 0 or a system error code:
    // 258 after a time-out, 1223 when cancelled; the request is cancelled and
    // its completion awaited before returning either way.
    uint32_t ioControl(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* bytesReturned, uint32_t timeoutMs,
                       const GP::ManualResetEvent* cancelEvent);

    bool controlTransfer(ControlSetup& setup);

    class OSImpl;

protected:
    virtual void onOpened() {}

private:
    std::unique_ptr<OSImpl> impl_;
    bool open_ = false;
    USBDeviceOSHandle path_;
    USBDeviceInfo info_;
};

} // namespace VHL2
