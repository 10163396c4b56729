#pragma once

#include "gp/src/common/DeviceNotificationHelper.h"

#include <string>

namespace VHL2 {

// The generic USB device class and the HID class that the magic words stand for.
extern const GP::tGuid kUsbDeviceGuid;
extern const GP::tGuid kHidGuid;

// Resolves a filter's interface GUID text: a magic word (the whole text, case-
// sensitive) or a registry-form GUID with braces. False when it does not parse.
bool resolveInterfaceGuid(const std::string& text, GP::tGuid& guid);

// Registry form with braces, lower case.
std::string guidText(const GP::tGuid& guid);

} // namespace VHL2
