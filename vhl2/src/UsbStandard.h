#pragma once

#include <cstdint>

namespace VHL2 {

// Numbers of the USB 2.0 standard (chapter 9) and the DFU 1.1 class descriptors
// that both the host and the keyboard model speak.
constexpr uint8_t kStandardGetDescriptor = 6; // bRequest GET_DESCRIPTOR

constexpr uint8_t kDescriptorDevice = 1;
constexpr uint8_t kDescriptorConfiguration = 2;
constexpr uint8_t kDescriptorString = 3;
constexpr uint8_t kDescriptorInterface = 4;
constexpr uint8_t kDescriptorDfuFunctional = 0x21; // USB DFU 1.1, section 4.1.3

constexpr uint16_t kLanguageEnglishUs = 0x0409;

} // namespace VHL2
