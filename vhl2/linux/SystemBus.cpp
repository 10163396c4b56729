/*
 * Picks the libusb bus, with its hidraw nodes, as the Linux system bus.
 */
#include "vhl2/src/SystemBus.h"

#include "vhl2/linux/LibusbBus.h"

namespace VHL2 {

std::shared_ptr<Bus> createSystemBus(std::string& error) {
    return LibusbBus::create(error);
}

} // namespace VHL2
