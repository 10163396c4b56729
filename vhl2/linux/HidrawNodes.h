#pragma once

#include "vhl2/src/Bus.h"

#include <memory>
#include <string>
#include <vector>

namespace VHL2 {

// The HID nodes of the system (/dev/hidrawN), identified through sysfs: the
// ids from the HID device, the version number and the strings from the USB
// device above it. A node's location is the name of its HID device
// ("0003:17cc:1350.0004"), new for every arrival.
class HidrawNodes {
public:
    struct tNode {
        tBusDevice device;
        std::string devnode; // "/dev/hidraw3"
        GP::String manufacturer, product, serialNumber;
    };

    static std::vector<tNode> list();
    // The present node that `device` names, opened for reading and writing;
    // null when there is none or it does not open (logged).
    static std::unique_ptr<HidHandle> open(const tBusDevice& device);
};

} // namespace VHL2
