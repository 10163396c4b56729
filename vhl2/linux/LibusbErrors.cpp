/*
 * Maps libusb error codes and transfer statuses onto the portable system error codes, each through
 * its own table searched in order.
 */
#include "vhl2/linux/LibusbErrors.h"

#include "vhl2/src/SystemError.h"

#include <libusb.h>

namespace VHL2 {
namespace {

// ERROR_ACCESS_DENIED: only the bus sees it, where it explains why a device does not open.
constexpr uint32_t kErrorAccessDenied = 5;

struct tErrorRow {
    int libusb;
    uint32_t system;
};

// Several libusb codes share one system code: NO_DEVICE and NOT_FOUND both mean the device is
// gone, and BUSY and PIPE become a general failure.
constexpr tErrorRow kErrors[] = {
    {LIBUSB_SUCCESS, kErrorSuccess},
    {LIBUSB_ERROR_IO, kErrorGeneralFailure},
    {LIBUSB_ERROR_INVALID_PARAM, kErrorInvalidParameter},
    {LIBUSB_ERROR_ACCESS, kErrorAccessDenied},
    {LIBUSB_ERROR_NO_DEVICE, kErrorDeviceGone},
    {LIBUSB_ERROR_NOT_FOUND, kErrorDeviceGone},
    {LIBUSB_ERROR_BUSY, kErrorGeneralFailure},
    {LIBUSB_ERROR_TIMEOUT, kErrorTimeout},
    {LIBUSB_ERROR_OVERFLOW, kErrorInsufficientBuffer},
    {LIBUSB_ERROR_PIPE, kErrorGeneralFailure}, // a stall
    {LIBUSB_ERROR_INTERRUPTED, kErrorCancelled},
    {LIBUSB_ERROR_NO_MEM, kErrorOutOfMemory},
    {LIBUSB_ERROR_NOT_SUPPORTED, kErrorInvalidParameter},
};

constexpr tErrorRow kStatuses[] = {
    {LIBUSB_TRANSFER_COMPLETED, kErrorSuccess},
    {LIBUSB_TRANSFER_ERROR, kErrorGeneralFailure},
    {LIBUSB_TRANSFER_TIMED_OUT, kErrorTimeout},
    {LIBUSB_TRANSFER_CANCELLED, kErrorCancelled},
    {LIBUSB_TRANSFER_STALL, kErrorGeneralFailure},
    {LIBUSB_TRANSFER_NO_DEVICE, kErrorDeviceGone},
    {LIBUSB_TRANSFER_OVERFLOW, kErrorInsufficientBuffer},
};

// Linear search; the first row with the value wins, and a value in no row gives
// kErrorGeneralFailure.
template <size_t N> uint32_t lookUp(const tErrorRow (&table)[N], int value) {
    for (const tErrorRow& row : table) {
        if (row.libusb == value)
            return row.system;
    }
    return kErrorGeneralFailure; // LIBUSB_ERROR_OTHER and codes of later versions
}

} // namespace

uint32_t systemErrorFromLibusb(int libusbError) {
    return lookUp(kErrors, libusbError);
}

// Transfer statuses are a separate enumeration from the error codes, so they use their own table.
uint32_t systemErrorFromTransferStatus(int transferStatus) {
    return lookUp(kStatuses, transferStatus);
}

} // namespace VHL2
