#pragma once

#include <cstdint>

namespace VHL2 {

// The DFU_GETSTATUS reply (USB DFU 1.1, section 6.1.2), as the
// driver returns it: 6 bytes.
struct DFUStatus {
    uint8_t bytes[6] = {};

    uint8_t status() const { return bytes[0]; }
    uint32_t pollTimeout() const { return bytes[1] | bytes[2] << 8 | bytes[3] << 16; }
    uint8_t state() const { return bytes[4]; }
    uint8_t stringIndex() const { return bytes[5]; }
};

} // namespace VHL2
