#pragma once

#include <cstdint>
#include <string>

namespace VHL2 {

// How a device is reached and how its identity is read.
enum USBDeviceType : int32_t {
    GenericUSB = 0,   // generic USB device interface; descriptor, falling back to the path
    AudioDriver = 1,  // the maker's audio driver interface; descriptor
    HID = 2,          // the HID interface; HID attributes and strings
    VendorDriver = 3, // the maker's USB driver interface; descriptor
};

// Selects devices of one kind.
struct USBDeviceFilter {
    USBDeviceFilter() = default;
    // A null string stands for the empty string.
    USBDeviceFilter(int32_t type_, const char* interfaceGuid_, const char* className_,
                    uint16_t vendorId_, uint16_t productId_)
        : type(type_), interfaceGuid(interfaceGuid_ ? interfaceGuid_ : ""),
          className(className_ ? className_ : ""), vendorId(vendorId_), productId(productId_) {}

    int32_t type = GenericUSB;
    // A registry-form GUID with braces, or "usb-guid-magic" / "hid-guid-magic".
    std::string interfaceGuid;
    std::string className;  // carried only
    uint16_t vendorId = 0;  // 0 accepts any
    uint16_t productId = 0; // 0 accepts any
};

} // namespace VHL2
