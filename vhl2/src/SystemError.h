#pragma once

#include <cstdint>

namespace VHL2 {

// The system error codes that the USB layer returns; 0 is success. Their
// numbers keep the meaning that callers and logs know them by.
enum eSystemError : uint32_t {
    kErrorSuccess = 0,
    kErrorOutOfMemory = 14,
    kErrorInvalidHandle = 6,
    kErrorGeneralFailure = 31, // the device stalled the request
    kErrorInvalidParameter = 87,
    kErrorInsufficientBuffer = 122,
    kErrorTimeout = 258,
    kErrorIoPending = 997,
    kErrorDeviceGone = 1167, // the device left the bus
    kErrorCancelled = 1223,
};

} // namespace VHL2
