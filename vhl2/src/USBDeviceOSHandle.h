#pragma once

#include "gp/src/common/String.h"

namespace VHL2 {

// Names one device interface instance. Enumeration hands paths out in lower case.
struct USBDeviceOSHandle {
    GP::String path;
};

} // namespace VHL2
