/*
 * Logs why a USB device node could not be opened, on the "VHL.USBDevice" channel. It builds no
 * text at all when the log filter rejects that channel. For a denied access it adds advice to
 * install the udev rule named by kUdevRuleFile, reload the rules and replug the keyboard.
 */
#include "vhl2/linux/AccessAdvice.h"

#include "gp/src/common/Log.h"

#include <cstdio>

namespace VHL2 {
namespace {

constexpr const char* kLogChannel = "VHL.USBDevice";

// Four zero-padded lowercase hex digits, e.g. 0x17CC gives "17cc"; eight bytes hold them and the
// terminating NUL.
std::string hex4(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

} // namespace

void logOpenFailure(const std::string& node, const tBusDevice& device, bool accessDenied,
                    const std::string& reason) {
    if (!GP::logFilter().passes(kLogChannel))
        return;
    const GP::String what = GP::formatText(u"cannot open %1% (device %2%:%3% at %4%): %5%",
                                           {GP::fromUtf8(node), GP::fromUtf8(hex4(device.vendorId)),
                                            GP::fromUtf8(hex4(device.productId)),
                                            GP::fromUtf8(device.location), GP::fromUtf8(reason)});
    // Failures other than denied access are logged without the udev advice.
    if (!accessDenied) {
        GP::log(kLogChannel, what);
        return;
    }
    GP::log(kLogChannel,
            what + GP::formatText(
                       u". The user may not use this device node: install the udev rule %1% "
                       u"(the install target puts it into the udev rules directory, or copy it "
                       u"to /etc/udev/rules.d), then run \"sudo udevadm control --reload-rules "
                       u"&& sudo udevadm trigger\" and plug the keyboard in again.",
                       {GP::fromUtf8(kUdevRuleFile)}));
}

} // namespace VHL2
