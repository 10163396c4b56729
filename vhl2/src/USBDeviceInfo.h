#pragma once

#include "gp/src/common/String.h"

#include <cstdint>

namespace VHL2 {

// The identity of one device. A string that is absent or unreadable is empty.
struct USBDeviceInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t revision = 0; // bcdDevice, or the HID version number
    GP::String manufacturer;
    GP::String product;
    GP::String serialNumber;
};

} // namespace VHL2
