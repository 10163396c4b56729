/*
 * Decides whether a filter checks device ids at all, and applies that check; a filter id of 0
 * accepts any device value.
 */
#include "vhl2/src/FilterMatch.h"

#include "vhl2/src/KnownDeviceTable.h"

namespace VHL2 {

bool identityMatchingApplies(const USBDeviceFilter& filter) {
    if (filter.interfaceGuid == "usb-guid-magic" || filter.interfaceGuid == "hid-guid-magic")
        return filter.vendorId != 0 || filter.productId != 0;
    return filter.interfaceGuid == kKeyboardDriverGuid;
}

bool identityMatches(const USBDeviceFilter& filter, const USBDeviceInfo& info) {
    const bool vendorOk = filter.vendorId == 0 || filter.vendorId == info.vendorId;
    // The exception for 0x1100 applies only when the filter names exactly 0x1100.
    const bool productOk = filter.productId == 0 || filter.productId == info.productId ||
                           (filter.productId == 0x1100 && info.productId == 0x1101);
    return vendorOk && productOk;
}

} // namespace VHL2
