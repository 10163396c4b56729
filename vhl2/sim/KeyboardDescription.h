#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VHL2 {

// One simulated keyboard and the faults it shows.
struct tKeyboardConfig {
    uint16_t model = 0x1350; // application-mode product id
    uint8_t mainRevision = 68;
    uint8_t auxRevision = 13;
    std::string serial;   // set from the model unless given
    bool dfuMode = false; // starts in its boot loader
    uint16_t transferSize = 512;
    uint32_t returnMs = 1500; // before it comes back after a detach or reset
    int failBlock = -1;       // error status at this block
    int stallBlock = -1;      // no answer to this block
    int unplugBlock = -1;     // leaves the bus for good at this block
    bool noReturn = false;    // never comes back after a detach
    bool changeSerial = false;
    std::string newSerial; // the serial number after a detach
    bool auxReadFails = false;
    bool dfuInfoFails = false;
    bool rejectImage = false;
    bool silentDescriptors = false; // never answers a descriptor request
    // Not in the one-line syntax: for tests of the host's edge cases.
    uint32_t busyMs = 0;          // dfuDNBUSY after each block for this long; 0: none
    uint16_t vendorReadBytes = 2; // bytes the vendor read answers at most
};

std::string defaultSerial(uint16_t model);

// Keyboards separated by ";", each a comma-separated list of key=value:
//   model=25|49|61|88  rev=N  aux=N  serial=TEXT  mode=app|dfu  transfer=N
//   return-ms=N  fail-block=K  stall-block=K  unplug-block=K  no-return
//   new-serial=TEXT  aux-read=fail  dfu-info=fail  reject-image  silent-descriptors
// Empty text describes no keyboard. On an unknown key or a bad value, false
// with `error` naming it, and `keyboards` untouched.
bool parseKeyboardDescriptions(const std::string& text, std::vector<tKeyboardConfig>& keyboards,
                               std::string& error);

} // namespace VHL2
