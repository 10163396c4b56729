/*
 * Holds the fixed table of known devices with a filter per row, and looks filters up by ids and
 * type. A product may have two rows, a driver row on the USB or keyboard driver class and a HID
 * row. findKnownFilter() scans in table order and returns the first match, so with type 0 the id
 * 0x1340 yields its VendorDriver row, which comes before the HID row.
 */
#include "vhl2/src/KnownDeviceTable.h"

#include <vector>

namespace VHL2 {

const char* const kKeyboardDriverGuid = "{2370559D-DD84-429a-9ECC-FBC0CF5C1621}";

namespace {

constexpr const char* kUsb = "usb-guid-magic";
constexpr const char* kHid = "hid-guid-magic";

// Rows 5 to 11 stand for the maker's other products, which no flow looks up;
// they keep the keyboards at their rows 12 to 19.
std::vector<tKnownDevice> buildTable() {
    // The generic rows carry product id 0, and findKnownFilter() rejects id 0, so only
    // knownDevices() ever returns them.
    return {
        {"USB", "USB Devices", {GenericUSB, kUsb, "IOUSBDevice", 0, 0}},
        {"HID", "HID Devices", {HID, kHid, "IOHIDDevice", 0, 0}},
        {"VXUSB", "VX USB Devices", {GenericUSB, kUsb, "IOUSBDevice", kMakerVendorId, 0}},
        {"VXHID", "VX HID Devices", {HID, kHid, "IOHIDDevice", kMakerVendorId, 0}},
        {"AudioInterface2",
         "Tarn Audio 2",
         {AudioDriver, kUsb, "IOUSBDevice", kMakerVendorId, 0x1001}},
        {"AudioInterface6",
         "Tarn Audio 6",
         {AudioDriver, kUsb, "IOUSBDevice", kMakerVendorId, 0x1011}},
        {"PadController",
         "Tarn Pads",
         {VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", kMakerVendorId, 0x1100}},
        {"PadController", "Tarn Pads", {HID, kHid, "IOHIDDevice", kMakerVendorId, 0x1100}},
        {"MixerController", "Tarn Mixer", {HID, kHid, "IOHIDDevice", kMakerVendorId, 0x1120}},
        {"DJController", "Tarn Decks", {AudioDriver, kUsb, "IOUSBDevice", kMakerVendorId, 0x1200}},
        {"DJController", "Tarn Decks", {HID, kHid, "IOHIDDevice", kMakerVendorId, 0x1200}},
        {"Keyboard25",
         "Tarn T25",
         {VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", kMakerVendorId, 0x1340}},
        {"Keyboard25", "Tarn T25", {HID, kHid, "IOHIDDevice", kMakerVendorId, 0x1340}},
        {"Keyboard49",
         "Tarn T49",
         {VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", kMakerVendorId, 0x1350}},
        {"Keyboard49", "Tarn T49", {HID, kHid, "IOHIDDevice", kMakerVendorId, 0x1350}},
        {"Keyboard61",
         "Tarn T61",
         {VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", kMakerVendorId, 0x1360}},
        {"Keyboard61", "Tarn T61", {HID, kHid, "IOHIDDevice", kMakerVendorId, 0x1360}},
        {"Keyboard88",
         "Tarn T88",
         {VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", kMakerVendorId, 0x1410}},
        {"Keyboard88", "Tarn T88", {HID, kHid, "IOHIDDevice", kMakerVendorId, 0x1410}},
    };
}

const std::vector<tKnownDevice>& table() {
    // A function-local static built once and kept until exit, so the pointers from knownDevices()
    // and findKnownFilter() stay valid for the whole run.
    static const std::vector<tKnownDevice> instance = buildTable();
    return instance;
}

} // namespace

const tKnownDevice* knownDevices(size_t& count) {
    count = table().size();
    return table().data();
}

const USBDeviceFilter* findKnownFilter(uint16_t vendorId, uint16_t productId, int32_t type) {
    // An id of 0 in a filter means any device, so it is refused here rather than matched against
    // the generic rows.
    if (vendorId == 0 || productId == 0)
        return nullptr;
    for (const tKnownDevice& row : table()) {
        const USBDeviceFilter& f = row.filter;
        if (f.vendorId == vendorId && f.productId == productId && (type == 0 || f.type == type))
            return &f;
    }
    return nullptr;
}

} // namespace VHL2
