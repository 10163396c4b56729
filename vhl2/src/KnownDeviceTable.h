#pragma once

#include "vhl2/src/USBDeviceFilter.h"

#include <cstddef>
#include <cstdint>

namespace VHL2 {

// The interface class of the maker's USB driver: every keyboard, in both modes.
extern const char* const kKeyboardDriverGuid;
constexpr uint16_t kMakerVendorId = 0x17CC;

// A model is the product id without its low four bits; DFU mode sets bit 1.
constexpr uint16_t modelId(uint16_t productId) {
    return productId & 0xFFF0;
}
constexpr uint16_t dfuModeProductId(uint16_t productId) {
    return modelId(productId) | 2;
}

struct tKnownDevice {
    const char* tag;
    const char* displayName;
    USBDeviceFilter filter;
};

// One row per known device and interface, in a fixed order: the generic rows,
// then the products. Built on first use and kept for the whole run.
const tKnownDevice* knownDevices(size_t& count);

// The first row with these ids and, unless `type` is 0, this type; null when
// none or when either id is 0.
const USBDeviceFilter* findKnownFilter(uint16_t vendorId, uint16_t productId, int32_t type);

} // namespace VHL2
