#include "vhl2/linux/LibusbHandle.h"

#include "vhl2/linux/LibusbErrors.h"
#include "vhl2/src/SystemError.h"

#include <algorithm>
#include <cstring>
#include <libusb.h>
#include <new>

namespace VHL2 {
namespace {

constexpr unsigned kTransferLimitMs = 5000;

} // namespace

struct LibusbHandle::tInFlight {
    LibusbHandle* owner = nullptr;
    tBusTransfer* transfer = nullptr;
    libusb_transfer* usb = nullptr;
    unsigned char* buffer = nullptr; // setup packet, then the data

    ~tInFlight() {
        libusb_free_transfer(usb);
        delete[] buffer;
    }
};

LibusbHandle::LibusbHandle(std::shared_ptr<void> keepAlive, libusb_device_handle* handle)
    : keepAlive_(std::move(keepAlive)), handle_(handle) {}

LibusbHandle::~LibusbHandle() {
    // Closing gives the claimed interfaces back.
    libusb_close(handle_);
}

// usbfs sends a request to an interface only for the program that claimed it.
// A claim that fails (another driver holds the interface) leaves the verdict
// to the request itself.
void LibusbHandle::claimFor(const tSetupPacket& setup) {
    if ((setup.requestType & LIBUSB_RECIPIENT_OTHER) != LIBUSB_RECIPIENT_INTERFACE)
        return;
    const unsigned number = setup.index & 0xFF;
    if (number >= 32 || (claimed_ & (1u << number)))
        return;
    if (libusb_claim_interface(handle_, static_cast<int>(number)) == LIBUSB_SUCCESS)
        claimed_ |= 1u << number;
}

uint32_t LibusbHandle::submit(tBusTransfer& transfer) {
    claimFor(transfer.setup);
    const tSetupPacket& setup = transfer.setup;
    auto* flight = new (std::nothrow) tInFlight;
    if (!flight)
        return kErrorOutOfMemory;
    flight->owner = this;
    flight->transfer = &transfer;
    flight->usb = libusb_alloc_transfer(0);
    flight->buffer = new (std::nothrow) unsigned char[LIBUSB_CONTROL_SETUP_SIZE + setup.length];
    if (!flight->usb || !flight->buffer) {
        delete flight;
        return kErrorOutOfMemory;
    }
    libusb_fill_control_setup(flight->buffer, setup.requestType, setup.request, setup.value,
                              setup.index, setup.length);
    if (!(setup.requestType & LIBUSB_ENDPOINT_IN) && setup.length > 0)
        std::memcpy(flight->buffer + LIBUSB_CONTROL_SETUP_SIZE, transfer.data, setup.length);
    // The caller waits and cancels; libusb's own limit ends a transfer whose
    // cancel never lands, so no request can hang.
    libusb_fill_control_transfer(flight->usb, handle_, flight->buffer, &transferCallback, flight,
                                 kTransferLimitMs);

    std::lock_guard<std::mutex> guard(lock_);
    transfer.busPrivate = flight;
    inFlight_[&transfer] = flight;
    const int result = libusb_submit_transfer(flight->usb);
    if (result != LIBUSB_SUCCESS) {
        inFlight_.erase(&transfer);
        transfer.busPrivate = nullptr;
        delete flight;
        return systemErrorFromLibusb(result);
    }
    return kErrorSuccess;
}

void LibusbHandle::transferCallback(libusb_transfer* usb) {
    auto* flight = static_cast<tInFlight*>(usb->user_data);
    LibusbHandle& self = *flight->owner;
    tBusTransfer& transfer = *flight->transfer;
    {
        std::lock_guard<std::mutex> guard(self.lock_);
        self.inFlight_.erase(&transfer);
        transfer.busPrivate = nullptr;
    }
    transfer.error = systemErrorFromTransferStatus(usb->status);
    const uint32_t actual = std::min<uint32_t>(
        static_cast<uint32_t>(std::max(usb->actual_length, 0)), transfer.setup.length);
    transfer.actualLength = actual;
    if ((transfer.setup.requestType & LIBUSB_ENDPOINT_IN) && actual > 0)
        std::memcpy(transfer.data, libusb_control_transfer_get_data(usb), actual);
    delete flight;
    // The submitter may reuse or free the transfer from here on.
    transfer.completion->transferDone(transfer);
}

uint32_t LibusbHandle::cancel(tBusTransfer& transfer) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = inFlight_.find(&transfer);
    if (it == inFlight_.end())
        return kErrorSuccess;
    const int result = libusb_cancel_transfer(it->second->usb);
    // Not found: it is completing at this moment.
    if (result == LIBUSB_SUCCESS || result == LIBUSB_ERROR_NOT_FOUND)
        return kErrorSuccess;
    return systemErrorFromLibusb(result);
}

uint32_t LibusbHandle::resetPort() {
    const int result = libusb_reset_device(handle_);
    // Not found: the device came back as another one (the firmware it now runs).
    if (result == LIBUSB_SUCCESS || result == LIBUSB_ERROR_NOT_FOUND)
        return kErrorSuccess;
    return systemErrorFromLibusb(result);
}

} // namespace VHL2
