#pragma once

#include "gp/src/common/DeviceNotificationHelper.h"
#include "vhl2/src/Bus.h"

#include <memory>
#include <utility>
#include <vector>

namespace VHL2 {

// What stands for the system's lists of device interfaces: which bus devices an
// interface class holds, and the path each one has in it.
//   the keyboard driver's class: the maker's devices whose model has a
//     VendorDriver row, in both modes;
//   the generic USB class: every USB device; the HID class: every HID node.
// A class that none of these is lists nothing.

// False when the bus cannot be listed.
bool listInterfacePaths(Bus& bus, const GP::tGuid& interfaceClass, std::vector<GP::String>& paths);

// Every (class, path) under which `device` appears.
std::vector<std::pair<GP::tGuid, GP::String>> interfacesOf(const tBusDevice& device);

// The bus device that a path names (location and ids); false for a path of another form.
bool busDeviceFromPath(const GP::String& path, tBusDevice& device);

std::unique_ptr<BusHandle> openPath(Bus& bus, const GP::String& path);
std::unique_ptr<HidHandle> openHidPath(Bus& bus, const GP::String& path);

} // namespace VHL2
