/*
 * Reads a device's vendor id, product id, revision and, when asked, its three strings. It gets
 * them either from the USB device descriptor, through driver get-descriptor requests, or from a
 * HID node's attributes. readDeviceIdentity() picks the way from the device type, opening the path
 * on the bus current at the call and releasing it on return.
 */
#include "vhl2/src/DeviceIdentity.h"

#include "vhl2/src/DevicePath.h"
#include "vhl2/src/DriverRequests.h"
#include "vhl2/src/DriverShim.h"
#include "vhl2/src/InterfaceListing.h"
#include "vhl2/src/USBDeviceFilter.h"

namespace VHL2 {
namespace {

uint32_t getDescriptor(DriverShim& device, uint8_t type, uint8_t index, uint8_t* out,
                       uint32_t outSize, uint32_t& bytes) {
    // Bytes 4 and 5 carry the descriptor type and index; every other byte stays zero.
    uint8_t request[kGetDescriptorRequestSize] = {};
    request[4] = type;
    request[5] = index;
    return device.call(kRequestGetDescriptor, request, sizeof request, out, outSize, &bytes);
}

// A failed read leaves the string empty.
void readString(DriverShim& device, uint8_t index, GP::String& text) {
    text.clear();
    // Index 0 means the device has no such string.
    if (index == 0)
        return;
    uint8_t reply[kStringReplySize] = {};
    uint32_t bytes = 0;
    // Type 3 is a string descriptor; a reply under 4 bytes holds no character after the 2-byte
    // header.
    if (getDescriptor(device, 3, index, reply, sizeof reply, bytes) != 0 || bytes < 4)
        return;
    // The descriptor's own length bounds the text, even when the reply ran on;
    // a length under 2 bounds nothing, and the text ends at its first zero.
    const size_t end = reply[0] & ~1u;
    // end is bLength rounded down to even, e.g. 9 becomes 8, so the zero pair falls on a character
    // boundary.
    reply[end] = reply[end + 1] = 0;
    for (size_t pos = 2; pos + 1 < sizeof reply; pos += 2) {
        const char16_t c = static_cast<char16_t>(getLe16(reply + pos));
        if (c == 0)
            break;
        text.push_back(c);
    }
}

bool readIdentityByHid(HidHandle& hid, USBDeviceInfo& info, bool withStrings) {
    if (!hid.attributes(info.vendorId, info.productId, info.revision))
        return false;
    if (withStrings) {
        // A HID string that cannot be read is emptied instead of failing the whole read.
        if (!hid.string(HidHandle::kManufacturer, info.manufacturer))
            info.manufacturer.clear();
        if (!hid.string(HidHandle::kProduct, info.product))
            info.product.clear();
        if (!hid.string(HidHandle::kSerialNumber, info.serialNumber))
            info.serialNumber.clear();
    }
    return true;
}

} // namespace

bool readIdentityByDescriptor(DriverShim& device, USBDeviceInfo& info, bool withStrings) {
    uint8_t descriptor[kDeviceDescriptorSize] = {};
    uint32_t bytes = 0;
    // Type 1, index 0 is the device descriptor, and it must arrive whole.
    if (getDescriptor(device, 1, 0, descriptor, sizeof descriptor, bytes) != 0 ||
        bytes < kDeviceDescriptorSize)
        return false;
    // These are the standard device descriptor offsets: idVendor 8, idProduct 10, bcdDevice 12;
    // the string indexes sit at 14, 15 and 16.
    info.vendorId = getLe16(descriptor + 8);
    info.productId = getLe16(descriptor + 10);
    info.revision = getLe16(descriptor + 12);
    if (withStrings) {
        readString(device, descriptor[15], info.product);
        readString(device, descriptor[14], info.manufacturer);
        readString(device, descriptor[16], info.serialNumber);
    }
    return true;
}

bool readDeviceIdentity(const GP::String& path, int32_t type, USBDeviceInfo& info,
                        bool withStrings) {
    // Holding the shared_ptr keeps this bus alive for the call, even if another bus is installed
    // meanwhile.
    const auto bus = currentBus();
    switch (type) {
    case AudioDriver:
    case VendorDriver: {
        auto handle = openPath(*bus, path);
        if (!handle)
            return false;
        DriverShim device(std::move(handle));
        return readIdentityByDescriptor(device, info, withStrings);
    }
    case HID: {
        auto hid = openHidPath(*bus, path);
        return hid && readIdentityByHid(*hid, info, withStrings);
    }
    case GenericUSB: {
        if (auto handle = openPath(*bus, path)) {
            DriverShim device(std::move(handle));
            if (readIdentityByDescriptor(device, info, withStrings))
                return true;
        }
        // The path itself names the ids, but no strings.
        parseDevicePath(path, info);
        // The ids have already been written from the path, even when this returns false.
        return !withStrings;
    }
    default:
        // Other types fail without writing to info.
        return false;
    }
}

} // namespace VHL2
