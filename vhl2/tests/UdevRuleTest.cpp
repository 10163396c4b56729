/*
 * Reads the udev rule file named by TARN_UDEV_RULE_FILE and checks its last line starting
 * SUBSYSTEM=="usb". The line must match vendor 17cc, carry the uaccess tag, and list exactly the
 * product ids of the known vendor-driver keyboards, each in application mode and in DFU mode.
 */
#include "vhl2/src/KnownDeviceTable.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>

namespace VHL2 {
namespace {

// Collects the hex ids in the idProduct alternative, e.g. "1350|1352" gives {0x1350, 0x1352}; a
// line without that match gives an empty set.
std::set<uint16_t> listedProductIds(const std::string& line) {
    std::set<uint16_t> ids;
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("ATTR\\{idProduct\\}==\"([0-9a-f|]+)\"")))
        return ids;
    std::stringstream alternatives(match[1].str());
    std::string id;
    while (std::getline(alternatives, id, '|'))
        ids.insert(static_cast<uint16_t>(std::stoul(id, nullptr, 16)));
    return ids;
}

// The rule must give access to every keyboard the updater talks to, in both modes.
TEST(UdevRuleTest, GrantsTheSeatUserEveryKeyboardInBothModes) {
    std::ifstream file(TARN_UDEV_RULE_FILE);
    ASSERT_TRUE(file) << TARN_UDEV_RULE_FILE;
    std::string line, usbLine;
    while (std::getline(file, line)) {
        // Each matching line replaces the previous one, so the last matching line is the one that
        // is checked.
        if (line.rfind("SUBSYSTEM==\"usb\"", 0) == 0)
            usbLine = line;
    }
    ASSERT_FALSE(usbLine.empty());
    EXPECT_NE(usbLine.find("ATTR{idVendor}==\"17cc\""), std::string::npos);
    EXPECT_NE(usbLine.find("TAG+=\"uaccess\""), std::string::npos);

    std::set<uint16_t> wanted;
    size_t count = 0;
    const tKnownDevice* rows = knownDevices(count);
    for (size_t i = 0; i < count; ++i) {
        const USBDeviceFilter& f = rows[i].filter;
        // Only rows tagged as keyboards that use the vendor driver are wanted, and each adds its
        // DFU-mode product id as well.
        if (std::string(rows[i].tag).rfind("Keyboard", 0) == 0 && f.type == VendorDriver) {
            wanted.insert(f.productId);
            wanted.insert(dfuModeProductId(f.productId));
        }
    }
    // The set drops duplicates, so 8 counts distinct ids across both modes.
    EXPECT_EQ(wanted.size(), 8u);
    EXPECT_EQ(listedProductIds(usbLine), wanted);
}

} // namespace
} // namespace VHL2
