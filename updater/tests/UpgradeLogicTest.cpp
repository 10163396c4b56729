/*
 * Drives the upgrade logic against simulated keyboards described to describe() as "key=value"
 * lists. It checks which revision texts and update decision getDeviceInfo reports, and when the
 * auxiliary image is sent. It also checks which keyboard a scan opens and how startUpdate refuses
 * in application mode. Finally it covers how enterUpdateMode and findDeviceInUpdateMode reach the
 * keyboard in DFU mode. Each table case uses a fresh logic so no state carries over.
 */
#include "updater/FirmwareCatalogue.h"
#include "updater/tests/LogicFixture.h"
#include "vhl2/src/DFUDevice.h"

namespace {

struct tInfoCase {
    const char* keyboard;
    const char16_t* installed;
    const char16_t* newest;
    bool updateAvailable;
    bool sendAuxImage;
};

TEST_F(LogicFixture, DeviceInfoTextsAndDecision) {
    // Traced examples: on the 49-key model, aux 12 is below the newest 13, so both texts carry the
    // aux part ("69 / 12" against "69 / 13") and an update is offered. Aux 15 on the 25-key model
    // is shown but offers nothing. Main revision 70 offers no update, yet the aux image would be
    // sent. A failed aux read counts as 0. Main revision 5 offers an update but no aux image,
    // since 99 is above the newest.
    const tInfoCase cases[] = {
        {"model=61,rev=68,aux=13", u"68", u"69", true, false},
        {"model=49,rev=69,aux=12", u"69 / 12", u"69 / 13", true, true},
        {"model=88,rev=69,aux=14", u"69", u"69", false, false},
        {"model=88,rev=69,aux=13", u"69 / 13", u"69 / 14", true, true},
        {"model=25,rev=69,aux=15", u"69 / 15", u"69 / 13", false, false},
        {"model=49,rev=70,aux=0", u"70", u"69", false, true},
        {"model=49,rev=69,aux=13,aux-read=fail", u"69 / 0", u"69 / 13", true, true},
        {"model=88,rev=69,aux-read=fail", u"69 / 0", u"69 / 14", true, true},
        {"model=25,rev=5,aux=99", u"5", u"69", true, false},
    };
    for (const tInfoCase& c : cases) {
        describe(c.keyboard);
        TARNUpdaterUpgradeLogic fresh;
        ASSERT_TRUE(fresh.scanForDevice()) << c.keyboard;
        VHL2::USBDeviceInfo info;
        GP::String installed, newest;
        // Starts at the opposite of the expected value, so passing proves getDeviceInfo wrote it.
        bool available = !c.updateAvailable;
        fresh.getDeviceInfo(info, installed, newest, available);
        EXPECT_EQ(installed, c.installed) << c.keyboard;
        EXPECT_EQ(newest, c.newest) << c.keyboard;
        EXPECT_EQ(available, c.updateAvailable) << c.keyboard;
        EXPECT_EQ(fresh.sendAuxImage(), c.sendAuxImage) << c.keyboard;
        EXPECT_EQ(info.vendorId, 0x17CC);
    }
}

TEST_F(LogicFixture, WithoutAKeyboardOnlyNewestIsFilledIn) {
    EXPECT_FALSE(logic.scanForDevice());
    VHL2::USBDeviceInfo info;
    // Preset values show which fields a call without a keyboard resets (revision to 0) and which
    // it leaves (productId, installed).
    info.revision = 44;
    info.productId = 0x1350;
    GP::String installed = u"unchanged", newest;
    bool available = true;
    logic.getDeviceInfo(info, installed, newest, available);
    EXPECT_EQ(info.revision, 0);
    EXPECT_EQ(info.productId, 0x1350);
    EXPECT_EQ(installed, u"unchanged");
    EXPECT_EQ(newest, u"69");
    EXPECT_FALSE(available);
}

TEST_F(LogicFixture, AKeyboardWithoutDfuInterfaceIsNotOpened) {
    describe("model=49,dfu-info=fail");
    // A keyboard whose DFU interface query fails is skipped, so the scan opens nothing.
    EXPECT_FALSE(logic.scanForDevice());
}

TEST_F(LogicFixture, WithSeveralKeyboardsTheLastEnumeratedIsUsed) {
    // Both keyboards match, and the scan keeps the later one, serial B.
    describe("model=25,serial=A;model=88,serial=B");
    ASSERT_TRUE(logic.scanForDevice());
    EXPECT_EQ(logic.device().info().serialNumber, u"B");
}

TEST_F(LogicFixture, StartUpdateInApplicationModeRefusesWithoutAThread) {
    describe("model=49");
    ASSERT_TRUE(logic.scanForDevice());
    UpdateStatus status;
    // 42 is a value the logic never sets, so the check proves startUpdate overwrote it.
    status.set(42);
    EXPECT_FALSE(logic.startUpdate(status));
    EXPECT_EQ(status.get(), UpdateStatus::kNotStarted);
    EXPECT_FALSE(logic.isUpdateRunning());
}

TEST_F(LogicFixture, EnterUpdateModeInDfuModeSendsNothing) {
    describe("model=49,mode=dfu");
    ASSERT_TRUE(logic.scanForDevice());
    const auto before = clock.now();
    const size_t requests = bus->keyboard(0).setupLog().size();
    // Already in DFU mode, the call sends no request and spends no time on the virtual clock.
    EXPECT_TRUE(logic.enterUpdateMode());
    EXPECT_EQ(clock.now(), before);
    EXPECT_EQ(bus->keyboard(0).setupLog().size(), requests);
}

TEST_F(LogicFixture, EnterUpdateModeReopensTheKeyboardItDetached) {
    // Another 49-key keyboard already waits in DFU mode under the same product id.
    describe("model=49,serial=OTHER,mode=dfu;model=49,serial=MINE");
    ASSERT_TRUE(logic.scanForDevice());
    ASSERT_EQ(logic.device().info().serialNumber, u"MINE");
    const auto before = clock.now();
    ASSERT_TRUE(logic.enterUpdateMode());
    // The detach costs exactly 5000 ms of virtual time. Afterwards the logic reopens serial MINE,
    // although OTHER shares product id 0x1352 in DFU mode; protocol 2 marks DFU mode.
    EXPECT_EQ(clock.now() - before, std::chrono::milliseconds(5000));
    EXPECT_EQ(logic.device().info().serialNumber, u"MINE");
    EXPECT_EQ(logic.device().info().productId, 0x1352);
    EXPECT_EQ(logic.device().dfuProtocol(), 2);
}

TEST_F(LogicFixture, FindDeviceInUpdateModeFindsAPowerCycledKeyboard) {
    describe("model=61,serial=XY12");
    ASSERT_TRUE(logic.scanForDevice());
    // The user power-cycles it into its boot loader: it comes back in DFU mode.
    bus->unplug(0);
    VHL2::tKeyboardConfig bootLoader;
    // Application model 0x1360 shows up in DFU mode as 0x1362, the id checked below.
    bootLoader.model = 0x1360;
    bootLoader.serial = "XY12";
    bootLoader.dfuMode = true;
    bus->plug(bootLoader);
    EXPECT_TRUE(logic.findDeviceInUpdateMode());
    EXPECT_EQ(logic.device().dfuProtocol(), 2);
    EXPECT_EQ(logic.device().info().productId, 0x1362);
}

TEST_F(LogicFixture, EnterUpdateModeFailsWhenTheKeyboardIsNotOpen) {
    // With nothing scanned, both calls fail.
    EXPECT_FALSE(logic.enterUpdateMode());
    EXPECT_FALSE(logic.findDeviceInUpdateMode());
}

} // namespace
