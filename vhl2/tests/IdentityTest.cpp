/*
 * Tests how a keyboard is identified: the known-device table and its lookup, reading vendor,
 * product and revision from an interface path, resolving class names to GUIDs, and the identity
 * rule filters use to accept devices. It also covers descriptor reads through a scripted handle
 * and readDeviceIdentity against the simulated bus. The fixture tests first list the interface
 * paths of a class on the bus, then read identity from a path, with or without strings as the last
 * argument selects.
 */
#include "ScriptedDevice.h"
#include "SimFixture.h"
#include "vhl2/src/DeviceIdentity.h"
#include "vhl2/src/DevicePath.h"
#include "vhl2/src/DriverShim.h"
#include "vhl2/src/FilterMatch.h"
#include "vhl2/src/InterfaceGuid.h"
#include "vhl2/src/InterfaceListing.h"
#include "vhl2/src/KnownDeviceTable.h"
#include "vhl2/src/SystemError.h"

#include <future>

namespace VHL2 {
namespace {

TEST(KnownDeviceTable, GenericRowsFirstAndKeyboardsAtRows12To19) {
    size_t count = 0;
    const tKnownDevice* rows = knownDevices(count);
    // Rows are 0-based and the four keyboard pairs occupy rows 11 to 18, so at least 19 rows must
    // exist.
    ASSERT_GE(count, 19u);
    EXPECT_STREQ(rows[0].tag, "USB");
    EXPECT_STREQ(rows[3].tag, "VXHID");
    EXPECT_EQ(rows[2].filter.vendorId, 0x17CC);
    const uint16_t models[] = {0x1340, 0x1350, 0x1360, 0x1410};
    for (int i = 0; i < 4; ++i) {
        // Pair i has its driver row at 11 + 2i and its HID row next; model 0x1350 (i = 1) lands at
        // rows 13 and 14.
        const USBDeviceFilter& driver = rows[11 + 2 * i].filter;
        const USBDeviceFilter& hid = rows[12 + 2 * i].filter;
        EXPECT_EQ(driver.type, VendorDriver);
        EXPECT_EQ(driver.interfaceGuid, kKeyboardDriverGuid);
        EXPECT_EQ(driver.productId, models[i]);
        EXPECT_EQ(hid.type, HID);
        EXPECT_EQ(hid.interfaceGuid, "hid-guid-magic");
        EXPECT_EQ(hid.productId, models[i]);
    }
    EXPECT_STREQ(rows[13].displayName, "Tarn T49");
}

TEST(KnownDeviceTable, FindKnownFilter) {
    size_t count = 0;
    const tKnownDevice* rows = knownDevices(count);
    // The third argument picks the row: 0 and 3 return the driver row of 0x1350, 2 its HID row.
    EXPECT_EQ(findKnownFilter(0x17CC, 0x1350, 3), &rows[13].filter);
    EXPECT_EQ(findKnownFilter(0x17CC, 0x1350, 0), &rows[13].filter);
    EXPECT_EQ(findKnownFilter(0x17CC, 0x1350, 2), &rows[14].filter);
    // A DFU-mode id such as 0x1342 has no row, and a zero vendor or product finds nothing.
    EXPECT_EQ(findKnownFilter(0x17CC, 0x1342, 3), nullptr);
    EXPECT_EQ(findKnownFilter(0, 0x1350, 0), nullptr);
    EXPECT_EQ(findKnownFilter(0x17CC, 0, 0), nullptr);
    // For 0x1410 the argument 1 gives null rather than either row.
    EXPECT_EQ(findKnownFilter(0x17CC, 0x1410, 1), nullptr);
}

TEST(DevicePath, Parses) {
    struct Case {
        const char16_t* path;
        uint16_t vendor, product, revision;
    } cases[] = {
        {u"\\\\?\\usb#vid_17cc&pid_1340#1-1#{x}", 0x17CC, 0x1340, 0},
        {u"\\\\?\\usb#vid_17cc&pid_1350&rev_0045#1-1#{x}", 0x17CC, 0x1350, 0x45},
        {u"\\\\?\\usb#vid_17c", 0, 0, 0}, // ends before four digits
        {u"x#vid_17c", 0, 0, 0},          // p + 8 is the length: one digit short
        {u"x#vid_17cc", 0x17CC, 0, 0},
        {u"&pid_00ff&rev_1234#vid_abcd!", 0xABCD, 0x00FF, 0x1234},
    };
    // Every path parses successfully even when no field is found; absent or short fields stay 0,
    // and the serial number is left alone. The last case shows that field order is free and that
    // lower-case hex works: vid_abcd reads as 0xABCD.
    for (const Case& c : cases) {
        USBDeviceInfo info;
        info.serialNumber = u"kept";
        EXPECT_TRUE(parseDevicePath(c.path, info));
        EXPECT_EQ(info.vendorId, c.vendor) << GP::toUtf8(c.path);
        EXPECT_EQ(info.productId, c.product) << GP::toUtf8(c.path);
        EXPECT_EQ(info.revision, c.revision) << GP::toUtf8(c.path);
        EXPECT_EQ(info.serialNumber, u"kept");
    }
}

TEST(InterfaceGuid, ResolvesMagicWordsAndRegistryForm) {
    GP::tGuid guid{};
    // Both the named constant and the magic words resolve, and guidText gives braced lower-case
    // text.
    ASSERT_TRUE(resolveInterfaceGuid(kKeyboardDriverGuid, guid));
    EXPECT_EQ(guidText(guid), "{2370559d-dd84-429a-9ecc-fbc0cf5c1621}");
    ASSERT_TRUE(resolveInterfaceGuid("usb-guid-magic", guid));
    EXPECT_EQ(guidText(guid), "{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    // Magic words must match exactly, so other case and a trailing space both fail. The braced
    // form below fails because its last group has 11 digits instead of 12.
    EXPECT_FALSE(resolveInterfaceGuid("USB-GUID-MAGIC", guid));
    EXPECT_FALSE(resolveInterfaceGuid("usb-guid-magic ", guid));
    EXPECT_FALSE(resolveInterfaceGuid("{2370559D-DD84-429a-9ECC-FBC0CF5C162}", guid));
}

TEST(FilterMatch, IdentityRule) {
    // Three filters on the driver class: product 0 for every keyboard, one exact model, and one
    // pad id.
    const USBDeviceFilter keyboards(VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", 0x17CC, 0);
    const USBDeviceFilter t25(VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", 0x17CC, 0x1340);
    const USBDeviceFilter pads(VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", 0x17CC, 0x1100);
    const auto info = [](uint16_t vendor, uint16_t product) {
        USBDeviceInfo i;
        i.vendorId = vendor;
        i.productId = product;
        return i;
    };
    // A product-0 filter accepts every product of the vendor, application or DFU id alike.
    for (uint16_t product : {0x1340, 0x1342, 0x1350, 0x1352, 0x1362, 0x1410, 0x1412})
        EXPECT_TRUE(identityMatches(keyboards, info(0x17CC, product))) << product;
    EXPECT_FALSE(identityMatches(keyboards, info(0x17CD, 0x1340)));
    EXPECT_TRUE(identityMatches(t25, info(0x17CC, 0x1340)));
    // With a nonzero product the rule depends on the product: 0x1340 rejects 0x1341 and 0x1342,
    // while 0x1100 accepts 0x1101 but not 0x1102.
    EXPECT_FALSE(identityMatches(t25, info(0x17CC, 0x1342)));
    EXPECT_FALSE(identityMatches(t25, info(0x17CC, 0x1350)));
    EXPECT_TRUE(identityMatches(pads, info(0x17CC, 0x1100)));
    EXPECT_TRUE(identityMatches(pads, info(0x17CC, 0x1101)));
    EXPECT_FALSE(identityMatches(pads, info(0x17CC, 0x1102)));
    EXPECT_FALSE(identityMatches(t25, info(0x17CC, 0x1341)));

    // The rule applies with a nonzero vendor and these class names. It does not apply with vendor
    // 0 or with the braced upper-case text.
    EXPECT_TRUE(identityMatchingApplies(keyboards));
    EXPECT_TRUE(identityMatchingApplies(USBDeviceFilter(0, "usb-guid-magic", nullptr, 0x17CC, 0)));
    EXPECT_FALSE(identityMatchingApplies(USBDeviceFilter(0, "usb-guid-magic", nullptr, 0, 0)));
    EXPECT_FALSE(identityMatchingApplies(
        USBDeviceFilter(3, "{2370559D-DD84-429A-9ECC-FBC0CF5C1621}", nullptr, 0x17CC, 0)));
}

TEST(DescriptorIdentity, StringRepliesAndShortDescriptors) {
    // bcdDevice 0x0045; iManufacturer 1, iProduct 2, iSerialNumber 3.
    const std::vector<uint8_t> device = {18,   1,    0,    2,    0, 0, 0, 64, 0xCC,
                                         0x17, 0x50, 0x13, 0x45, 0, 1, 2, 3,  1};
    // The product string keeps whole UTF-16 units within both the reply and its length byte.
    // Length 7 over 8 bytes gives (7 - 2) / 2 = 2 units, AB; length 10 over a 4-byte reply gives
    // 1. A length under 2 falls back to the reply size, and a reply under 4 bytes gives nothing.
    struct Case {
        const char* what;
        std::vector<uint8_t> product; // string 2; empty: stalled
        const char16_t* expected;
    } cases[] = {
        {"whole", {6, 3, 'A', 0, 'B', 0}, u"AB"},
        {"odd length", {7, 3, 'A', 0, 'B', 0, 'C', 0}, u"AB"},
        {"length past the reply", {10, 3, 'A', 0}, u"A"},
        {"reply past the length", {4, 3, 'A', 0, 'B', 0}, u"A"},
        {"length under 2", {1, 3, 'A', 0, 'B', 0}, u"AB"},
        {"under 4 bytes", {4, 3, 'A'}, u""},
        {"stalled", {}, u""},
    };
    for (const Case& c : cases) {
        // Replies are keyed by GET_DESCRIPTOR wValue, with descriptor type in the high byte and
        // index in the low byte: 0x0100 is the device descriptor, 0x0301 and 0x0302 are strings 1
        // and 2. A missing key stalls.
        tReplies replies = {{0x0100, device}, {0x0301, {4, 3, 'M', 0}}};
        if (!c.product.empty())
            replies[0x0302] = c.product;
        DriverShim shim(std::make_unique<ScriptedHandle>(replies));
        USBDeviceInfo info;
        info.product = u"old";
        // A stalled or malformed string still returns true and overwrites the field, so "old"
        // becomes empty when the product stalls.
        ASSERT_TRUE(readIdentityByDescriptor(shim, info, true)) << c.what;
        EXPECT_EQ(info.vendorId, 0x17CC);
        EXPECT_EQ(info.productId, 0x1350);
        EXPECT_EQ(info.revision, 0x45);
        EXPECT_EQ(info.product, c.expected) << c.what;
        EXPECT_EQ(info.manufacturer, u"M");
        EXPECT_TRUE(info.serialNumber.empty()); // index 3 stalls
    }
    // A device descriptor under 18 bytes fails the read and writes nothing.
    DriverShim shortDevice(
        std::make_unique<ScriptedHandle>(tReplies{{0x0100, {device.begin(), device.end() - 1}}}));
    USBDeviceInfo info;
    EXPECT_FALSE(readIdentityByDescriptor(shortDevice, info, true));
    EXPECT_EQ(info.vendorId, 0);
}

class IdentityTest : public SimFixture {
protected:
    // Returns the index-th interface path of a class, or empty when there are fewer; a failed
    // listing also marks the test failed.
    GP::String pathOf(const GP::tGuid& guid, size_t index = 0) {
        std::vector<GP::String> paths;
        EXPECT_TRUE(listInterfacePaths(*bus, guid, paths));
        return index < paths.size() ? paths[index] : GP::String();
    }
    // Leaves a zero GUID if resolution fails; the return value is not checked.
    GP::tGuid keyboardGuid() {
        GP::tGuid guid{};
        resolveInterfaceGuid(kKeyboardDriverGuid, guid);
        return guid;
    }
};

TEST_F(IdentityTest, ReadsDescriptorIdentityWithStrings) {
    // rev=69 is 0x45 in the path, and model 88 is product 0x1410.
    describe("model=88,rev=69,serial=ABC123");
    const GP::String path = pathOf(keyboardGuid());
    EXPECT_EQ(path, u"\\\\?\\usb#vid_17cc&pid_1410&rev_0045#1-1#{2370559d-dd84-429a-9ecc-"
                    u"fbc0cf5c1621}");
    // Driver, audio and generic types all read the same identity from this path.
    for (int32_t type : {VendorDriver, AudioDriver, GenericUSB}) {
        USBDeviceInfo info;
        ASSERT_TRUE(readDeviceIdentity(path, type, info, true)) << type;
        EXPECT_EQ(info.vendorId, 0x17CC);
        EXPECT_EQ(info.productId, 0x1410);
        EXPECT_EQ(info.revision, 69);
        EXPECT_EQ(info.manufacturer, u"Tarn");
        EXPECT_EQ(info.product, u"Tarn T88");
        EXPECT_EQ(info.serialNumber, u"ABC123");
    }
    USBDeviceInfo bare;
    // Without strings, only the ids are filled.
    ASSERT_TRUE(readDeviceIdentity(path, VendorDriver, bare, false));
    EXPECT_EQ(bare.productId, 0x1410);
    EXPECT_TRUE(bare.product.empty());
    // An unhandled type such as 7 fails.
    EXPECT_FALSE(readDeviceIdentity(path, 7, bare, false));
}

TEST_F(IdentityTest, ASerialBeyondAsciiArrivesAsItWasDescribed) {
    // The UTF-8 description reaches the UTF-16 serial unchanged.
    describe("model=49,serial=\u00dc1\u20ac");
    USBDeviceInfo info;
    ASSERT_TRUE(readDeviceIdentity(pathOf(keyboardGuid()), VendorDriver, info, true));
    EXPECT_EQ(info.serialNumber, u"\u00dc1\u20ac");
}

TEST_F(IdentityTest, ReadsHidIdentity) {
    describe("model=25,rev=12,serial=");
    // The HID node of model=25 is listed under kHidGuid.
    const GP::String path = pathOf(kHidGuid);
    ASSERT_FALSE(path.empty());
    USBDeviceInfo info;
    ASSERT_TRUE(readDeviceIdentity(path, HID, info, true));
    EXPECT_EQ(info.productId, 0x1340);
    EXPECT_EQ(info.revision, 12);
    EXPECT_EQ(info.product, u"Tarn T25");
    EXPECT_TRUE(info.serialNumber.empty()); // absent serial: empty, and no failure
    EXPECT_FALSE(readDeviceIdentity(path, VendorDriver, info, false)); // not a USB device path
}

TEST_F(IdentityTest, EmptySerialHasNoStringIndex) {
    describe("model=49,serial=");
    USBDeviceInfo info;
    info.serialNumber = u"old";
    ASSERT_TRUE(readDeviceIdentity(pathOf(keyboardGuid()), VendorDriver, info, true));
    // serial= gives no string index, so the old value is cleared and the read still succeeds.
    EXPECT_TRUE(info.serialNumber.empty());
}

TEST_F(IdentityTest, GenericUsbFallsBackToThePathOnlyWithoutStrings) {
    // Port 9-9 is not on the bus, so no device opens at this path.
    const GP::String gone = u"\\\\?\\usb#vid_17cc&pid_1350&rev_0044#9-9#{x}";
    USBDeviceInfo info;
    // Generic USB without strings takes its ids from the path and succeeds.
    EXPECT_TRUE(readDeviceIdentity(gone, GenericUSB, info, false));
    EXPECT_EQ(info.productId, 0x1350);
    EXPECT_EQ(info.revision, 0x44);
    USBDeviceInfo withStrings;
    // With strings it fails, since strings need the device, yet the ids from the path are already
    // written.
    EXPECT_FALSE(readDeviceIdentity(gone, GenericUSB, withStrings, true));
    EXPECT_EQ(withStrings.vendorId, 0x17CC); // filled in all the same
    // The driver and HID types have no fallback to the path.
    EXPECT_FALSE(readDeviceIdentity(gone, VendorDriver, info, false));
    EXPECT_FALSE(readDeviceIdentity(gone, HID, info, false));
}

// A device that never answers a descriptor request: the read gives up after
// its time limit instead of holding the scan for ever.
TEST_F(IdentityTest, ADescriptorThatNeverComesEndsTheRead) {
    describe("model=49,silent-descriptors");
    const GP::String path = pathOf(keyboardGuid());
    // Runs on another thread so the test can time the read out rather than block on it.
    auto read = std::async(std::launch::async, [&] {
        USBDeviceInfo info;
        return readDeviceIdentity(path, VendorDriver, info, true);
    });
    // Five seconds bounds the wait, so the read's own time limit must be shorter for this to pass.
    const bool ended = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    EXPECT_TRUE(ended);
    if (!ended)
        bus->unplug(0); // ends the pending request, so the test itself ends
    // get waits for the thread, which ends either by its time limit or by the unplug.
    EXPECT_FALSE(read.get());
    // No transfer is left queued on the bus after the read gives up.
    EXPECT_EQ(bus->pendingTransfers(), 0u);
}

} // namespace
} // namespace VHL2
