#pragma once

#include "gp/src/common/String.h"
#include "vhl2/src/USBDeviceInfo.h"
#include "vhl2/src/USBDeviceOSHandle.h"

#include <string>
#include <vector>

class TARNUpdaterUpgradeLogic;

// One keyboard on the bus, as the logic sees it.
struct tKeyboardEntry {
    VHL2::USBDeviceOSHandle handle;
    bool opened = false;
    std::string error; // why it could not be opened
    VHL2::USBDeviceInfo info;
    int dfuProtocol = 0; // 1 application mode, 2 update (DFU) mode
    GP::String installed;
    GP::String newest;
    bool updateAvailable = false;
};

// Every keyboard present, in the bus's order; false when the bus cannot be listed.
bool listKeyboards(std::vector<tKeyboardEntry>& keyboards);

// Makes `logic` open the keyboard at `handle`, as its own scan would.
// Returns the reason when it cannot, empty on success.
std::string openKeyboard(TARNUpdaterUpgradeLogic& logic, const VHL2::USBDeviceOSHandle& handle);

// "TN25", "TN49", "TN61", "TN88", or empty for an unknown model.
std::string modelTag(uint16_t productId);
std::string modeName(int dfuProtocol);
