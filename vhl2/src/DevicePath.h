#pragma once

#include "vhl2/src/USBDeviceInfo.h"

#include <string>

namespace VHL2 {

// Fills vendorId, productId and revision from the "#vid_", "&pid_" and "&rev_"
// parts of a lower-case path; a part that is missing or cut short reads as 0.
// Always true; the strings are left alone.
bool parseDevicePath(const GP::String& path, USBDeviceInfo& info);

// "\\?\usb#vid_17cc&pid_1350&rev_0045#<location>#{guid}", all lower case.
// `prefix` is "usb" or "hid".
GP::String makeDevicePath(const char* prefix, uint16_t vendorId, uint16_t productId,
                          uint16_t revision, const std::string& location,
                          const std::string& guidText);

// The location part of a path made by makeDevicePath; empty when the path has none.
std::string deviceLocation(const GP::String& path);

GP::String toLowerCase(const GP::String& text);

} // namespace VHL2
