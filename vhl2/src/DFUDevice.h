#pragma once

#include "vhl2/src/DFUStatus.h"
#include "vhl2/src/TransferProgress.h"
#include "vhl2/src/USBDevice.h"

#include <cstdint>

namespace VHL2 {

// A USBDevice that speaks the USB DFU 1.1 class protocol through the driver,
// plus the keyboards' two vendor requests for their second firmware image.
// Every request uses the default 500 ms time-out and no cancel event.
class DFUDevice : public USBDevice {
public:
    static constexpr uint32_t kReenumerationWaitMs = 5000;

    DFUDevice() = default;
    ~DFUDevice() override = default;

    // open(), and true only when the device has a DFU interface. The device
    // stays open either way once it opened.
    bool openDfuCapable(const USBDeviceOSHandle& handle);

    bool detach();
    // Closes the device, waits 5 s for the keyboard to come back in DFU mode,
    // and opens the one with the same serial number (the first one when the
    // serial number is empty). True when the device is open afterwards.
    bool reopenInDfuMode();
    // Block by block, with a status check after each. A keyboard found
    // mid-download or in dfuERROR (an earlier download was cut short) is first
    // brought back to dfuIDLE. `status` tells the last status seen, or 1 (no
    // image) or 3 (not in DFU mode).
    bool download(const uint8_t* image, uint32_t size, DFUStatus& status);
    bool abort();
    bool clearStatus();
    bool resetDevice();
    // In chunks of 256 bytes, with vendor request 0x1C + index.
    bool vendorWrite(const uint8_t* data, uint32_t size, uint8_t index);
    // A 16-bit value from vendor request 0xB3 at wIndex 0x1C + index.
    bool readVendorWord(uint8_t index, uint32_t& out);

    // Told about every accepted block of download() and chunk of vendorWrite().
    void setProgressObserver(TransferProgressObserver observer) { progress_ = std::move(observer); }

    uint8_t dfuProtocol() const { return dfuProtocol_; }
    uint8_t dfuAttributes() const { return dfuAttributes_; }
    uint16_t detachTimeout() const { return detachTimeout_; }
    uint16_t transferSize() const { return transferSize_; }

protected:
    void onOpened() override;

private:
    void searchCallback(const USBDeviceOSHandle& handle, int32_t type,
                        const GP::String& wantedSerial);
    bool sendBlock(uint16_t block, const uint8_t* data, uint16_t length);
    bool getStatus(DFUStatus& status);
    bool returnToIdle(DFUStatus& status);
    void report(tTransferProgress::eKind kind, uint32_t bytesSent, uint32_t totalBytes,
                uint32_t blocksSent, uint32_t totalBlocks) const;

    uint8_t dfuProtocol_ = 0;
    uint8_t dfuAttributes_ = 0;
    uint16_t detachTimeout_ = 0;
    uint16_t transferSize_ = 0;
    uint16_t vendorRequestIndex_ = 0;
    TransferProgressObserver progress_;
};

} // namespace VHL2
