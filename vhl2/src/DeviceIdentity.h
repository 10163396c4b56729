#pragma once

#include "vhl2/src/USBDeviceInfo.h"

#include <cstdint>

namespace VHL2 {

class DriverShim;

// Opens the path on the current bus, reads the identity as `type` prescribes
// (USBDeviceType) and closes the path. Only the fields that the method fills
// are written; a string that cannot be read is left empty without failing.
bool readDeviceIdentity(const GP::String& path, int32_t type, USBDeviceInfo& info,
                        bool withStrings);

// The device descriptor and, when wanted, the product, manufacturer and serial
// strings, with synchronous get-descriptor requests on an open device.
bool readIdentityByDescriptor(DriverShim& device, USBDeviceInfo& info, bool withStrings);

} // namespace VHL2
