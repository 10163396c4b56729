#pragma once

#include "vhl2/src/USBDeviceFilter.h"
#include "vhl2/src/USBDeviceInfo.h"

namespace VHL2 {

// Decided once per scan: whether devices are judged by their identity. On the
// generic classes only when the filter names an id; on the keyboard driver's
// class always; on any other driver class every device that opens is accepted.
bool identityMatchingApplies(const USBDeviceFilter& filter);

// The id rule; a filter product id 0x1100 also accepts 0x1101.
bool identityMatches(const USBDeviceFilter& filter, const USBDeviceInfo& info);

} // namespace VHL2
