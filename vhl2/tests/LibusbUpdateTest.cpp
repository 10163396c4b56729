/*
 * Runs the firmware update through DFUDevice over libusb against keyboards emulated by the usbfs
 * fixture. The fixture's helpers find an open DFU-capable keyboard, run the update steps in order
 * (detach, reopen in DFU mode, main download, auxiliary vendor write, reset, close), and then wait
 * for the keyboard to come back and read its revisions. One test checks each step's result in
 * turn. A second uses the program's real waits. A parameterised test injects bus faults and
 * expects a bounded failure that leaves the firmware as it was.
 */
#include "vhl2/src/DFUDevice.h"
#include "vhl2/tests/SimFixture.h"
#include "vhl2/tests/usbfs/ShortWaitClock.h"
#include "vhl2/tests/usbfs/UsbfsFixture.h"

namespace VHL2 {
namespace {

// Both images below are built with this mask as their first argument.
constexpr uint16_t kModel49Mask = 1u << 1;

// The update's calls, in the update procedure's order, over libusb against an
// emulated keyboard.
class LibusbUpdateTest : public UsbfsFixture {
protected:
    // Tries each scanned path in order and stops at the first one that opens as DFU-capable,
    // leaving `device` open on it; returns false when no path opens.
    bool findKeyboard(DFUDevice& device) {
        for (const std::string& path : scanKeyboards()) {
            if (device.openDfuCapable({GP::fromUtf8(path)}))
                return true;
        }
        return false;
    }

    // Detach, find again in DFU mode, download both images, reset.
    bool update(DFUDevice& device, DFUStatus& status) {
        // Short-circuits: reopening is tried only after a successful detach, and a failure here
        // returns without reset or close.
        if (!device.detach() || !device.reopenInDfuMode())
            return false;
        // The auxiliary write runs only when the main download succeeded.
        const bool sent = device.download(mainImage.data(), mainImage.size(), status) &&
                          device.vendorWrite(auxImage.data(), auxImage.size(), 1);
        // Abort only follows a failed send, while reset and close run on both outcomes.
        if (!sent)
            device.abort();
        device.resetDevice();
        device.close();
        return sent;
    }

    void expectRevisions(uint32_t main, uint32_t aux) {
        ASSERT_TRUE(usbfs->waitPresent(0, std::chrono::seconds(5)));
        DFUDevice device;
        bool found = false;
        // The hot-plug thread of libusb may need a moment to see the new device.
        for (int attempt = 0; attempt < 50 && !found; ++attempt) {
            found = findKeyboard(device) && device.dfuProtocol() == 1;
            if (!found)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(found);
        uint32_t value = 0;
        EXPECT_TRUE(device.readVendorWord(0, value));
        EXPECT_EQ(value, main);
        EXPECT_TRUE(device.readVendorWord(1, value));
        EXPECT_EQ(value, aux);
        // The revision in the device's identity must agree with vendor word 0.
        EXPECT_EQ(device.info().revision, main);
    }

    // The third arguments, 69 and 14, are the revisions that expectRevisions later reads back from
    // the updated keyboard.
    std::vector<uint8_t> mainImage = makeFirmwareImage(kModel49Mask, 1, 69, 96512 - 16);
    std::vector<uint8_t> auxImage = makeFirmwareImage(kModel49Mask, 2, 14, 3000);
};

// Starts the keyboard at revisions 68 and 12, checks each update step, and expects 69 and 14
// afterwards; ShortWaitClock is scoped to the test.
TEST_F(LibusbUpdateTest, UpdatesAKeyboardEndToEnd) {
    ShortWaitClock clock;
    GP::ScopedClock scopedClock(clock);
    tKeyboardConfig config = keyboardConfig(0x1350);
    config.mainRevision = 68;
    config.auxRevision = 12;
    usbfs->plug(config);
    startBus();

    DFUDevice device;
    ASSERT_TRUE(findKeyboard(device));
    uint32_t aux = 0;
    ASSERT_TRUE(device.readVendorWord(1, aux));
    EXPECT_EQ(aux, 12u);
    ASSERT_TRUE(device.detach());
    ASSERT_TRUE(device.reopenInDfuMode());
    // After the detach, the keyboard that was plugged as 0x1350 is found again as 0x1352 and
    // speaks DFU protocol 2.
    EXPECT_EQ(device.info().productId, 0x1352);
    EXPECT_EQ(device.dfuProtocol(), 2);
    DFUStatus status;
    ASSERT_TRUE(device.download(mainImage.data(), mainImage.size(), status));
    ASSERT_TRUE(device.vendorWrite(auxImage.data(), auxImage.size(), 1));
    ASSERT_TRUE(device.resetDevice());
    device.close();
    expectRevisions(69, 14);
}

// One run as the program does it: the 5-second waits and a keyboard that takes 1.5 s to return.
TEST_F(LibusbUpdateTest, UpdatesWithTheRealWaits) {
    tKeyboardConfig config = keyboardConfig(0x1350);
    config.returnMs = 1500;
    usbfs->plug(config);
    startBus();
    DFUDevice device;
    ASSERT_TRUE(findKeyboard(device));
    DFUStatus status;
    ASSERT_TRUE(update(device, status));
    // Gives the keyboard, which returns after 1.5 s, the program's own re-enumeration wait before
    // the revisions are checked.
    GP::sleepInterruptible(std::chrono::milliseconds(DFUDevice::kReenumerationWaitMs));
    expectRevisions(69, 14);
}

// One injected fault: its name for the test suffix, the change it makes to the keyboard config,
// and whether reopenInDfuMode is expected to succeed under it.
struct tFault {
    const char* name;
    void (*configure)(tKeyboardConfig&);
    bool reachesDfuMode;
};

// Lets googletest print a parameter by its name instead of its bytes.
void PrintTo(const tFault& fault, std::ostream* out) {
    *out << fault.name;
}

class LibusbFaultTest : public LibusbUpdateTest, public ::testing::WithParamInterface<tFault> {};

// The faults of a real bus end the update with false, without a hang or a
// crash, and the keyboard keeps its firmware.
TEST_P(LibusbFaultTest, FailsTheUpdateAndKeepsTheFirmware) {
    ShortWaitClock clock;
    GP::ScopedClock scopedClock(clock);
    tKeyboardConfig config = keyboardConfig(0x1350);
    GetParam().configure(config);
    usbfs->plug(config);
    startBus();
    DFUDevice device;
    ASSERT_TRUE(findKeyboard(device));
    ASSERT_TRUE(device.detach());
    // Without DFU mode there is nothing to download, so the test ends here for that fault.
    ASSERT_EQ(device.reopenInDfuMode(), GetParam().reachesDfuMode);
    if (!GetParam().reachesDfuMode)
        return;
    DFUStatus status;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(device.download(mainImage.data(), mainImage.size(), status));
    // The failure must come back within 3 s of real time, so a fault cannot turn into a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    device.abort();
    device.resetDevice();
    device.close();
    // 68 is the main revision the keyboard started with, so the failed download must not have
    // changed it.
    EXPECT_EQ(usbfs->mainRevision(0), 68);
}

// Faults at different points: a stall at block 20, an error status at block 3, an unplug at block
// 50, and a keyboard that never returns after detach. The last lambda names each instance after
// its fault.
INSTANTIATE_TEST_SUITE_P(
    Faults, LibusbFaultTest,
    ::testing::Values(
        tFault{"Stall", [](tKeyboardConfig& c) { c.stallBlock = 20; }, true},
        tFault{"ErrorStatus", [](tKeyboardConfig& c) { c.failBlock = 3; }, true},
        tFault{"UnplugDuringDownload", [](tKeyboardConfig& c) { c.unplugBlock = 50; }, true},
        tFault{"NoReturnAfterDetach", [](tKeyboardConfig& c) { c.noReturn = true; }, false}),
    [](const ::testing::TestParamInfo<tFault>& info) { return std::string(info.param.name); });

} // namespace
} // namespace VHL2
