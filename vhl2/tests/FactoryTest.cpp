/*
 * Tests USBDeviceFactory against a simulated bus. Each test describes keyboards, runs scan with a
 * filter and checks the "+path" and "-path" strings that the fixture's arrival and removal
 * callbacks append to events. A scan reports the current matches before it returns. With its
 * second argument true it also starts watching, and later plugs and unplugs reach the callbacks
 * only when DeviceNotificationHelper::deliverPending runs. reset stops the watch and clears the
 * remembered scan result.
 */
#include "SimFixture.h"
#include "gp/src/common/DeviceNotificationHelper.h"
#include "vhl2/src/InterfaceGuid.h"
#include "vhl2/src/KnownDeviceTable.h"
#include "vhl2/src/USBDeviceFactory.h"

namespace VHL2 {
namespace {

class FactoryTest : public SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        GP::DeviceNotificationHelper::instance().deliverPending(); // earlier tests' leftovers
        // Both callbacks ignore the filter and record the path in UTF-8, prefixed with + for
        // arrival and - for removal; the tests compare these strings exactly.
        factory.setCallbacks(
            [this](const USBDeviceOSHandle& h, const USBDeviceFilter&) {
                events.push_back("+" + GP::toUtf8(h.path));
            },
            [this](const USBDeviceOSHandle& h, const USBDeviceFilter&) {
                events.push_back("-" + GP::toUtf8(h.path));
            });
    }
    void TearDown() override {
        // Reset comes before the flush so that broadcasts still queued are delivered with no watch
        // active and never reach callbacks that capture this fixture.
        factory.reset();
        GP::DeviceNotificationHelper::instance().deliverPending();
        SimFixture::TearDown();
    }

    // Vendor 0x17CC with product 0: the identity rule treats product 0 as any product of the
    // vendor, DFU-mode ids included.
    const USBDeviceFilter keyboards{VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", 0x17CC, 0};
    USBDeviceFactory factory;
    std::vector<std::string> events;
};

TEST_F(FactoryTest, ScanReportsEveryKeyboardOnceInLowerCase) {
    // Ports follow description order, 1-1 to 1-4. A DFU-mode keyboard shows its model id plus 2,
    // so model=49,mode=dfu lists as pid_1352. The default revision 68 is 0x44, hence rev_0044.
    describe("model=25;model=49,mode=dfu;model=61;model=88,mode=dfu");
    ASSERT_TRUE(factory.scan(keyboards, false));
    EXPECT_TRUE(factory.lastScanResult());
    const std::string tail = "#{2370559d-dd84-429a-9ecc-fbc0cf5c1621}";
    EXPECT_EQ(events, (std::vector<std::string>{
                          "+\\\\?\\usb#vid_17cc&pid_1340&rev_0044#1-1" + tail,
                          "+\\\\?\\usb#vid_17cc&pid_1352&rev_0044#1-2" + tail,
                          "+\\\\?\\usb#vid_17cc&pid_1360&rev_0044#1-3" + tail,
                          "+\\\\?\\usb#vid_17cc&pid_1412&rev_0044#1-4" + tail,
                      }));
    // A second scan without reset reports them again.
    events.clear();
    // Scan keeps no memory of what it already reported, so all four arrive again.
    ASSERT_TRUE(factory.scan(keyboards, false));
    EXPECT_EQ(events.size(), 4u);
    factory.reset();
    EXPECT_FALSE(factory.lastScanResult());
}

TEST_F(FactoryTest, ScanWithNoKeyboardIsTrueAndSilent) {
    // An empty bus is a successful scan with no callbacks.
    EXPECT_TRUE(factory.scan(keyboards, false));
    EXPECT_TRUE(events.empty());
}

TEST_F(FactoryTest, ScanThatCannotListFails) {
    describe("model=49");
    // When the bus cannot list, scan returns false and also records false as the last result, with
    // no callbacks.
    bus->setListable(false);
    EXPECT_FALSE(factory.scan(keyboards, false));
    EXPECT_FALSE(factory.lastScanResult());
    EXPECT_TRUE(events.empty());
}

TEST_F(FactoryTest, FailedScanKeepsTheFilterButTakesTheNewClass) {
    std::vector<USBDeviceFilter> filters;
    // The removal callback is null here; arrivals are recorded together with the filter each one
    // was judged by.
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& h, const USBDeviceFilter& f) {
            events.push_back("+" + GP::toUtf8(h.path));
            filters.push_back(f);
        },
        nullptr);
    ASSERT_TRUE(factory.scan(keyboards, true));
    // The failing scan names the generic class and a specific product; neither its type nor its
    // product id reaches the callbacks below.
    bus->setListable(false);
    EXPECT_FALSE(factory.scan(
        USBDeviceFilter(GenericUSB, "usb-guid-magic", "IOUSBDevice", 0x17CC, 0x1350), false));
    bus->setListable(true);
    bus->plug(tKeyboardConfig());
    GP::DeviceNotificationHelper::instance().deliverPending();
    // The generic class is now the one watched, judged by the keyboards' filter.
    ASSERT_EQ(events.size(), 1u);
    // This braced text is what usb-guid-magic resolves to, so the arrival came through the generic
    // class.
    EXPECT_NE(events[0].find("{a5dcbf10-6530-11d2-901f-00c04fb951ed}"), std::string::npos);
    EXPECT_EQ(filters[0].interfaceGuid, kKeyboardDriverGuid);
    EXPECT_EQ(filters[0].type, VendorDriver);
    // Product 0 shows the callback got the keyboards filter, not the failed scan's 0x1350.
    EXPECT_EQ(filters[0].productId, 0);
}

TEST_F(FactoryTest, FilterByProductAndByGenericClass) {
    describe("model=25;model=25,mode=dfu;model=49");
    USBDeviceFilter t25 = keyboards;
    t25.productId = 0x1340;
    // Of model=25 in both modes, only the application-mode id 0x1340 passes; its DFU id 0x1342
    // differs from a nonzero filter product.
    ASSERT_TRUE(factory.scan(t25, false));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("pid_1340"), std::string::npos);

    // The generic class without ids accepts every device that opens.
    events.clear();
    ASSERT_TRUE(
        factory.scan(USBDeviceFilter(GenericUSB, "usb-guid-magic", "IOUSBDevice", 0, 0), false));
    // All three listed devices open and are accepted.
    EXPECT_EQ(events.size(), 3u);
    events.clear();
    ASSERT_TRUE(
        factory.scan(USBDeviceFilter(HID, "hid-guid-magic", "IOHIDDevice", 0x17CC, 0x1350), false));
    // DFU-mode keyboards have no HID node, and model=25's HID node has the wrong product, so only
    // model=49 matches.
    ASSERT_EQ(events.size(), 1u);
    // rfind from position 0 returning 0 checks that the path starts with this prefix.
    EXPECT_EQ(events[0].rfind("+\\\\?\\hid#vid_17cc&pid_1350", 0), 0u);

    // The driver's class spelt in other case: the same class, but no identity
    // rule, so every keyboard that opens is accepted whatever the filter's ids.
    events.clear();
    ASSERT_TRUE(factory.scan(USBDeviceFilter(VendorDriver, "{2370559D-DD84-429A-9ECC-FBC0CF5C1621}",
                                             nullptr, 0x17CC, 0x1340),
                             false));
    EXPECT_EQ(events.size(), 3u);

    // A class text that does not parse lists nothing.
    events.clear();
    // Scan still returns true: an unparsable class gives an empty listing, not a failure.
    EXPECT_TRUE(factory.scan(USBDeviceFilter(VendorDriver, "{nonsense}", nullptr, 0, 0), false));
    EXPECT_TRUE(events.empty());
}

TEST_F(FactoryTest, WatchingReportsArrivalAndRemovalOnDelivery) {
    // The bus starts empty, so the only arrival is the plug below.
    ASSERT_TRUE(factory.scan(keyboards, true));
    const size_t port = bus->plug(tKeyboardConfig());
    EXPECT_TRUE(events.empty()); // not before the UI thread delivers
    EXPECT_EQ(GP::DeviceNotificationHelper::instance().deliverPending(), 3u); // usb, driver, hid
    // Three broadcasts but one event, because only the driver class is watched.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0][0], '+');
    bus->unplug(port);
    GP::DeviceNotificationHelper::instance().deliverPending();
    ASSERT_EQ(events.size(), 2u);
    // The removal carries the same path the arrival did.
    EXPECT_EQ(events[1], "-" + events[0].substr(1));

    // After reset nothing is reported.
    factory.reset();
    bus->plug(tKeyboardConfig());
    GP::DeviceNotificationHelper::instance().deliverPending();
    // Still two: the plug after reset queued broadcasts, but no callback ran.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(FactoryTest, RemovalOfAPathThatWasNotAcceptedIsSilent) {
    describe("model=25;model=49");
    USBDeviceFilter t49 = keyboards;
    t49.productId = 0x1350;
    // Only the model=49 keyboard at port 1 is accepted, though port 0 is listed as well.
    ASSERT_TRUE(factory.scan(t49, true));
    ASSERT_EQ(events.size(), 1u);
    bus->unplug(0); // listed, not accepted
    bus->unplug(1);
    GP::DeviceNotificationHelper::instance().deliverPending();
    // The earlier arrival plus port 1's removal; port 0's removal is dropped.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1][0], '-');
}

TEST_F(FactoryTest, KeyboardReturningAfterDetachArrivesInDfuMode) {
    // The return is replayed by hand with plug, without advancing time.
    describe("model=61,return-ms=100");
    ASSERT_TRUE(factory.scan(keyboards, true));
    ASSERT_EQ(events.size(), 1u);
    // Leave and return as the bus would after a detach: a port reset in appDETACH.
    bus->unplug(0);
    tKeyboardConfig boot;
    boot.model = 0x1360;
    boot.dfuMode = true;
    // Plugged with DFU mode set, model 0x1360 reappears as pid_1362.
    bus->plug(boot);
    GP::DeviceNotificationHelper::instance().deliverPending();
    // Arrival, removal, then the DFU-mode arrival, in that order.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1][0], '-');
    EXPECT_NE(events[2].find("pid_1362"), std::string::npos);
}

} // namespace
} // namespace VHL2
