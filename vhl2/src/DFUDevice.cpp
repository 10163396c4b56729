/*
 * Drives a keyboard's DFU 1.1 firmware update through driver requests on the open USBDevice.
 * onOpened() reads the DFU interface details, which gate download() and vendorWrite().
 * reopenInDfuMode() closes the device, waits for it to re-enumerate under its DFU-mode product id,
 * and reopens the match with the same serial number. download() first brings the keyboard back to
 * dfuIDLE, then sends blocks and polls the status after each, reporting progress to the optional
 * observer.
 */
#include "vhl2/src/DFUDevice.h"

#include "gp/src/common/Clock.h"
#include "vhl2/src/DeviceIdentity.h"
#include "vhl2/src/DfuCodes.h"
#include "vhl2/src/DriverRequests.h"
#include "vhl2/src/KnownDeviceTable.h"
#include "vhl2/src/USBDeviceFactory.h"

#include <cstring>

namespace VHL2 {

void DFUDevice::onOpened() {
    USBDevice::onOpened();
    uint8_t info[kDfuInfoSize] = {};
    uint32_t bytes = 0;
    // A failure, or a reply under 6 bytes, leaves all four DFU fields at their earlier values,
    // which are 0 for a new object.
    if (ioControl(kRequestDfuInfo, nullptr, 0, info, sizeof info, &bytes, 0, nullptr) != 0)
        return;
    // A reply too short to hold the transfer size counts as failed.
    if (bytes < 6)
        return;
    // Bytes 0 and 1 are single values; the detach time-out and transfer size are little-endian
    // 16-bit pairs at offsets 2 and 4.
    dfuProtocol_ = info[0];
    dfuAttributes_ = info[1];
    detachTimeout_ = getLe16(info + 2);
    transferSize_ = getLe16(info + 4);
}

bool DFUDevice::openDfuCapable(const USBDeviceOSHandle& handle) {
    // A failed open() returns false without looking at dfuProtocol_; a device that opened but
    // reports protocol 0 stays open and still gives false.
    return open(handle) && dfuProtocol_ != 0;
}

// DFU_DETACH (USB DFU 1.1, section 5.1).
bool DFUDevice::detach() {
    return ioControl(kRequestDfuDetach, nullptr, 0, nullptr, 0, nullptr, 0, nullptr) == 0;
}

bool DFUDevice::reopenInDfuMode() {
    // The model, derived from the current product id, selects the known-device row; without a row
    // nothing is closed and false is returned.
    const uint16_t model = modelId(info().productId);
    const USBDeviceFilter* row = findKnownFilter(info().vendorId, model, VendorDriver);
    if (!row)
        return false;
    // The close comes before the wait so the keyboard can drop off the bus and re-enumerate; the
    // result of the interruptible sleep is not checked.
    if (isOpen()) {
        close();
        GP::sleepInterruptible(std::chrono::milliseconds(kReenumerationWaitMs));
    }
    USBDeviceFilter search = *row;
    // Same filter row, but with the product id the model uses in DFU mode.
    search.productId = dfuModeProductId(model);
    // Copied and captured by value, so the comparison does not depend on info() while the device
    // is closed and being reopened.
    const GP::String wantedSerial = info().serialNumber;

    USBDeviceFactory factory;
    factory.setCallbacks(
        [this, wantedSerial](const USBDeviceOSHandle& handle, const USBDeviceFilter& filter) {
            searchCallback(handle, filter.type, wantedSerial);
        },
        nullptr);
    factory.scan(search, false);
    factory.reset();
    // Success is judged only by whether some callback managed to open the device.
    return isOpen();
}

void DFUDevice::searchCallback(const USBDeviceOSHandle& handle, int32_t type,
                               const GP::String& wantedSerial) {
    // The first device opened wins; later matches in the same scan are ignored.
    if (isOpen())
        return;
    if (!wantedSerial.empty()) {
        USBDeviceInfo found;
        // The identity, strings included, is read through a separate open of the path before this
        // device is opened; an unreadable identity or a different serial number skips the device.
        if (!readDeviceIdentity(handle.path, type, found, true) ||
            found.serialNumber != wantedSerial)
            return;
    }
    open(handle);
}

// DFU_DNLOAD (USB DFU 1.1, section 6.1.1); length 0 ends the download.
bool DFUDevice::sendBlock(uint16_t block, const uint8_t* data, uint16_t length) {
    // Layout: block number at offset 0 and length at offset 2, both little-endian, data at
    // kDownloadHeaderSize, and the rest zeroed up to kDownloadDataSize. length must not exceed
    // kDownloadDataSize, which download() ensures.
    uint8_t request[kDownloadRequestSize];
    putLe16(request, block);
    putLe16(request + 2, length);
    if (length)
        std::memcpy(request + kDownloadHeaderSize, data, length);
    std::memset(request + kDownloadHeaderSize + length, 0, kDownloadDataSize - length);
    return ioControl(kRequestDfuDownload, request, sizeof request, nullptr, 0, nullptr, 0,
                     nullptr) == 0;
}

// DFU_GETSTATUS (USB DFU 1.1, section 6.1.2).
bool DFUDevice::getStatus(DFUStatus& status) {
    return ioControl(kRequestDfuGetStatus, nullptr, 0, status.bytes, sizeof status.bytes, nullptr,
                     0, nullptr) == 0;
}

// DFU 1.1 leaves dfuERROR through DFU_CLRSTATUS and the download states
// through DFU_ABORT; a busy keyboard refuses the abort and lands in dfuERROR.
bool DFUDevice::returnToIdle(DFUStatus& status) {
    // Does at most three status reads, each followed by one corrective request whose own result is
    // ignored. Only a status read that shows dfuIDLE gives true.
    for (int round = 0; round < 3; ++round) {
        if (!getStatus(status))
            return false;
        const auto state = static_cast<eDfuState>(status.state());
        if (state == eDfuState::kDfuIdle)
            return true;
        if (state == eDfuState::kError)
            clearStatus();
        else
            abort();
    }
    return false;
}

bool DFUDevice::download(const uint8_t* image, uint32_t size, DFUStatus& status) {
    // Cleared first, so the early exits leave only their error byte set and every other field
    // zero.
    status = DFUStatus();
    if (!image || size == 0) {
        status.bytes[0] = static_cast<uint8_t>(eDfuStatus::kErrTarget);
        return false;
    }
    // Protocol 2 is the DFU-mode interface of DFU 1.1; a device in run-time mode is refused with
    // errWRITE.
    if (dfuProtocol_ != 2) {
        status.bytes[0] = static_cast<uint8_t>(eDfuStatus::kErrWrite);
        return false;
    }
    // A block must fit the request's data area; 0 would never end.
    const uint32_t blockSize = transferSize_;
    // This exit leaves status all zero, since no status has been read yet.
    if (blockSize == 0 || blockSize > kDownloadDataSize)
        return false;
    if (!returnToIdle(status))
        return false;
    // Example: size 1000 with transfer size 256 gives 3 full blocks, a rest of 232 bytes and 5
    // blocks in total.
    const uint32_t fullBlocks = size / blockSize;
    const uint32_t rest = size - fullBlocks * blockSize;
    // The closing empty block counts as one, so the last report says "done".
    const uint32_t totalBlocks = fullBlocks + (rest > 0) + 1;
    // A block counts only when its requests went out, the status is OK and the state is
    // dfuDNLOAD-IDLE.
    const auto good = [&status](bool sent) {
        return sent && status.status() == 0 &&
               status.state() == static_cast<uint8_t>(eDfuState::kDnloadIdle);
    };

    // The full blocks first; both requests always go out.
    for (uint32_t k = 0; k < fullBlocks; ++k) {
        // Block numbers are cut to 16 bits, so they wrap after block 65535.
        const bool sent = sendBlock(static_cast<uint16_t>(k), image + k * blockSize,
                                    static_cast<uint16_t>(blockSize));
        const bool polled = getStatus(status);
        if (!good(sent && polled))
            return false;
        // In the example above this reports 256, 512 and 768 bytes as blocks 1, 2 and 3 of 5.
        report(tTransferProgress::kDfuDownload, (k + 1) * blockSize, size, k + 1, totalBlocks);
    }
    // Then the partial block, numbered after the full ones.
    if (rest > 0) {
        // Sent as block 3 of 232 bytes in the example, then reported as 1000 bytes, block 4 of 5.
        if (!sendBlock(static_cast<uint16_t>(fullBlocks), image + fullBlocks * blockSize,
                       static_cast<uint16_t>(rest)))
            return false;
        if (!good(getStatus(status)))
            return false;
        report(tTransferProgress::kDfuDownload, size, size, fullBlocks + 1, totalBlocks);
    }
    // Last the empty block, which repeats the number of a partial block.
    if (!sendBlock(static_cast<uint16_t>(fullBlocks), nullptr, 0))
        return false;
    // Only the status is checked: after a zero-length download, DFU 1.1 moves the device on toward
    // manifestation rather than back to dfuDNLOAD-IDLE.
    if (!getStatus(status) || status.status() != 0)
        return false;
    report(tTransferProgress::kDfuDownload, size, size, totalBlocks, totalBlocks);
    return true;
}

void DFUDevice::report(tTransferProgress::eKind kind, uint32_t bytesSent, uint32_t totalBytes,
                       uint32_t blocksSent, uint32_t totalBlocks) const {
    if (progress_)
        progress_({kind, bytesSent, totalBytes, blocksSent, totalBlocks});
}

// DFU_ABORT (USB DFU 1.1, section 6.1.4).
bool DFUDevice::abort() {
    return ioControl(kRequestDfuAbort, nullptr, 0, nullptr, 0, nullptr, 0, nullptr) == 0;
}

// DFU_CLRSTATUS (USB DFU 1.1, section 6.1.3).
bool DFUDevice::clearStatus() {
    return ioControl(kRequestDfuClearStatus, nullptr, 0, nullptr, 0, nullptr, 0, nullptr) == 0;
}

bool DFUDevice::resetDevice() {
    return ioControl(kRequestDfuReset, nullptr, 0, nullptr, 0, nullptr, 0, nullptr) == 0;
}

bool DFUDevice::vendorWrite(const uint8_t* data, uint32_t size, uint8_t index) {
    // Like download(), this works only in DFU mode; a refusal here sends nothing and reports no
    // progress.
    if (!data || size == 0 || dfuProtocol_ != 2)
        return false;
    constexpr uint32_t kChunk = 256;
    // Example: 600 bytes give 2 full chunks and a last transfer of 88 bytes; 512 bytes give 2
    // chunks and an empty last transfer.
    const uint32_t chunks = size / kChunk;
    ControlSetup setup;
    // Host to device, vendor type, interface recipient.
    setup.requestType = 0x41;
    setup.request = static_cast<uint8_t>(0x1C + index);
    setup.index = vendorRequestIndex_;
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
        // wValue counts the chunks from 0, and the closing transfer continues the count.
        setup.value = static_cast<uint16_t>(chunk);
        setup.length = kChunk;
        // The direction bit is clear, so these bytes are only sent; the cast only fits
        // ControlSetup's non-const pointer.
        setup.data = const_cast<uint8_t*>(data + chunk * kChunk);
        if (!controlTransfer(setup))
            return false;
        // The total includes the closing transfer, so only the final report shows all chunks done.
        report(tTransferProgress::kVendorWrite, (chunk + 1) * kChunk, size, chunk + 1, chunks + 1);
    }
    // The last transfer may carry no data: it marks the end.
    setup.value = static_cast<uint16_t>(chunks);
    setup.length = static_cast<uint16_t>(size % kChunk);
    setup.data = const_cast<uint8_t*>(data + chunks * kChunk);
    if (!controlTransfer(setup))
        return false;
    report(tTransferProgress::kVendorWrite, size, size, chunks + 1, chunks + 1);
    return true;
}

bool DFUDevice::readVendorWord(uint8_t index, uint32_t& out) {
    uint8_t reply[2] = {};
    ControlSetup setup;
    // Device to host, vendor type, device recipient.
    setup.requestType = 0xC0;
    setup.request = 0xB3;
    // wIndex carries the same 0x1C + index that vendorWrite() uses as its request number.
    setup.index = static_cast<uint16_t>(0x1C + index);
    setup.length = 2;
    setup.data = reply;
    // Fewer than 2 bytes back fails and leaves out unchanged.
    if (!controlTransfer(setup) || setup.transferred <= 1)
        return false;
    out = getLe16(reply);
    return true;
}

} // namespace VHL2
