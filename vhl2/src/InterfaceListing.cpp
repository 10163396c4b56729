/*
 * Stands in for the system's device-interface lists, built from bus enumeration. interfacesOf()
 * gives each device its (class, path) pairs, and listInterfacePaths() keeps those of one class
 * across all devices. busDeviceFromPath() turns a path back into a bus device, and openPath() and
 * openHidPath() open it on the matching side only. A HID node appears only under the HID class; a
 * USB device appears under the generic class and, for a maker model with a driver row, also under
 * the keyboard driver class.
 */
#include "vhl2/src/InterfaceListing.h"

#include "vhl2/src/DevicePath.h"
#include "vhl2/src/InterfaceGuid.h"
#include "vhl2/src/KnownDeviceTable.h"

namespace VHL2 {
namespace {

const GP::tGuid& keyboardDriverGuid() {
    // Parsed once, on first use.
    static const GP::tGuid guid = [] {
        GP::tGuid g{};
        resolveInterfaceGuid(kKeyboardDriverGuid, g);
        return g;
    }();
    return guid;
}

// What the maker's driver package binds: its vendor id and a model that has a driver row.
bool isDriverDevice(const tBusDevice& device) {
    // modelId() strips the low four bits, so a DFU-mode id finds the same row: 0x1342 becomes
    // 0x1340.
    return !device.isHid && device.vendorId == kMakerVendorId &&
           findKnownFilter(kMakerVendorId, modelId(device.productId), VendorDriver) != nullptr;
}

GP::String pathIn(const tBusDevice& device, const GP::tGuid& interfaceClass) {
    // The class GUID text is part of the path, so one device has a distinct path in each class.
    return makeDevicePath(device.isHid ? "hid" : "usb", device.vendorId, device.productId,
                          device.revision, device.location, guidText(interfaceClass));
}

} // namespace

std::vector<std::pair<GP::tGuid, GP::String>> interfacesOf(const tBusDevice& device) {
    std::vector<std::pair<GP::tGuid, GP::String>> result;
    if (device.isHid) {
        result.emplace_back(kHidGuid, pathIn(device, kHidGuid));
        return result;
    }
    result.emplace_back(kUsbDeviceGuid, pathIn(device, kUsbDeviceGuid));
    if (isDriverDevice(device))
        result.emplace_back(keyboardDriverGuid(), pathIn(device, keyboardDriverGuid()));
    return result;
}

bool listInterfacePaths(Bus& bus, const GP::tGuid& interfaceClass, std::vector<GP::String>& paths) {
    std::vector<tBusDevice> devices;
    // Found paths are appended to the vector, which is not cleared first.
    if (!bus.listDevices(devices))
        return false;
    for (const tBusDevice& device : devices) {
        for (const auto& entry : interfacesOf(device)) {
            if (entry.first == interfaceClass)
                paths.push_back(entry.second);
        }
    }
    return true;
}

bool busDeviceFromPath(const GP::String& path, tBusDevice& device) {
    // Lower-cased first, so the case of the path does not matter, and the HID prefix is checked in
    // lower case.
    const GP::String lower = toLowerCase(path);
    device.location = deviceLocation(lower);
    // An empty location means the path is not of the recognised form.
    if (device.location.empty())
        return false;
    USBDeviceInfo ids;
    parseDevicePath(lower, ids);
    device.vendorId = ids.vendorId;
    device.productId = ids.productId;
    device.revision = ids.revision;
    // Any path without the HID prefix is taken as a USB device.
    device.isHid = lower.rfind(u"\\\\?\\hid#", 0) == 0;
    return true;
}

std::unique_ptr<BusHandle> openPath(Bus& bus, const GP::String& path) {
    tBusDevice device;
    // Each opener refuses a path of the other kind.
    if (!busDeviceFromPath(path, device) || device.isHid)
        return nullptr;
    return bus.open(device);
}

std::unique_ptr<HidHandle> openHidPath(Bus& bus, const GP::String& path) {
    tBusDevice device;
    if (!busDeviceFromPath(path, device) || !device.isHid)
        return nullptr;
    return bus.openHid(device);
}

} // namespace VHL2
