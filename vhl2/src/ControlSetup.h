#pragma once

#include <cstdint>

namespace VHL2 {

// The caller's description of one control transfer.
struct ControlSetup {
    uint8_t requestType = 0; // bit 7: device to host; bits 6-5: type; low bits: recipient
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    void* data = nullptr;     // sent or received; may be null when length is 0
    uint32_t transferred = 0; // out: bytes received (device to host only)
};

} // namespace VHL2
