/*
 * Runs the bus against an emulated usbfs tree from UsbfsFixture: each test plugs keyboards into
 * usbfs, starts the bus, then scans, opens devices or watches notifications. The tests cover
 * listing by port with identity, the log line for a node that cannot be opened, a detach that
 * returns in DFU mode, and the identity carried by HID nodes.
 */
#include "gp/src/common/Log.h"
#include "vhl2/src/DFUDevice.h"
#include "vhl2/tests/usbfs/UsbfsFixture.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace VHL2 {
namespace {

// Suffix of interface paths in the keyboard driver class; recorded paths are compared with it
// stripped.
const std::string kDriverClass = "#{2370559d-dd84-429a-9ecc-fbc0cf5c1621}";

using LibusbBusTest = UsbfsFixture;

TEST_F(LibusbBusTest, ListsKeyboardsOfBothModesByPortWithTheirIdentity) {
    usbfs->plug(keyboardConfig(0x1350));
    // Passing true plugs a DFU-mode keyboard, listed as 0x1412 on the second port.
    usbfs->plug(keyboardConfig(0x1410, true));
    startBus();
    EXPECT_EQ(scanKeyboards(), (std::vector<std::string>{
                                   "\\\\?\\usb#vid_17cc&pid_1350&rev_0044#1-1" + kDriverClass,
                                   "\\\\?\\usb#vid_17cc&pid_1412&rev_0044#1-2" + kDriverClass,
                               }));

    DFUDevice device;
    // openDfuCapable takes a list of paths; here it gets only the first scanned keyboard.
    ASSERT_TRUE(device.openDfuCapable({GP::fromUtf8(scanKeyboards().at(0))}));
    EXPECT_EQ(device.info().vendorId, 0x17CC);
    EXPECT_EQ(device.info().productId, 0x1350);
    EXPECT_EQ(device.info().revision, 68);
    EXPECT_EQ(GP::toUtf8(device.info().product), "Tarn T49");
    EXPECT_EQ(GP::toUtf8(device.info().serialNumber), defaultSerial(0x1350));
    EXPECT_EQ(device.dfuProtocol(), 1);
    // 512 is the description's default transfer size.
    EXPECT_EQ(device.transferSize(), 512);
    uint32_t aux = 0;
    // Vendor word 1 returns the aux revision, 13 by default.
    EXPECT_TRUE(device.readVendorWord(1, aux));
    EXPECT_EQ(aux, 13u);
}

// Makes this thread subject to file permissions even as root: without the
// capabilities that override them, a node of mode 000 refuses to open.
class PermissionsApply {
public:
    PermissionsApply() {
        // Version 3 uses two data words, covering capabilities 0-31 and 32-63. Each capability
        // clears bit cap % 32 of word cap / 32; for example, CAP_FOWNER (3) is word 0, bit 3.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2];
        std::copy(saved_, saved_ + 2, reduced);
        const unsigned overriding[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
        for (unsigned cap : overriding)
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        // Raw capset changes only the calling thread, so the scan must run on this thread while
        // the object lives.
        syscall(SYS_capset, &header_, reduced);
    }
    // Restores the saved sets on scope exit.
    ~PermissionsApply() { syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2] = {};
};

TEST_F(LibusbBusTest, ANodeWithoutAccessIsLoggedWithTheRuleThatFixesIt) {
    usbfs->plug(keyboardConfig(0x1350));
    startBus();
    // Mode 000 on the keyboard's device node.
    ASSERT_EQ(chmod(usbfs->devnodeFile(0).c_str(), 0), 0);
    std::vector<std::string> logged;
    const int mode = GP::logFilter().mode();
    // The log mode and channel are switched on for the scan and restored afterwards, so other
    // tests see the old filter.
    GP::logFilter().setMode(1);
    GP::logFilter().enable("VHL.USBDevice");
    GP::setLogSink([&](std::string_view channel, const GP::String& message) {
        logged.push_back(std::string(channel) + ": " + GP::toUtf8(message));
    });
    std::vector<std::string> found;
    {
        // Scoped so the capabilities come back before the checks below.
        PermissionsApply asOrdinaryUser;
        found = scanKeyboards();
    }
    GP::setLogSink(nullptr);
    GP::logFilter().disable("VHL.USBDevice");
    GP::logFilter().setMode(mode);

    EXPECT_TRUE(found.empty());
    ASSERT_FALSE(logged.empty());
    const std::string& line = logged.front();
    // The first logged line names the node, the ids and port, the error, and the udev rule file
    // and commands.
    EXPECT_EQ(line.rfind("VHL.USBDevice: cannot open " + usbfs->devnode(0), 0), 0u) << line;
    EXPECT_NE(line.find("17cc:1350 at 1-1"), std::string::npos) << line;
    EXPECT_NE(line.find("Access denied"), std::string::npos) << line;
    EXPECT_NE(line.find("70-tarn-keyboards.rules"), std::string::npos) << line;
    EXPECT_NE(line.find("udevadm control --reload-rules && sudo udevadm trigger"),
              std::string::npos)
        << line;
}

// Waits for device-interface changes on the keyboard driver's class.
class InterfaceRecorder : public GP::DeviceNotificationListener {
public:
    // Ignores paths of other classes and strips the class suffix from the rest.
    void onInterfaceChange(bool removed, const GP::tDeviceInterfaceBroadcast& b) override {
        const std::string path = GP::toUtf8(b.path);
        if (path.find(kDriverClass) != std::string::npos)
            changes.push_back((removed ? "-" : "+") + path.substr(0, path.find(kDriverClass)));
    }
    // Polls up to 200 times at 10 ms, about 2 s, delivering pending notifications on this thread
    // each round.
    bool waitFor(size_t count) {
        for (int i = 0; i < 200 && changes.size() < count; ++i) {
            GP::DeviceNotificationHelper::instance().deliverPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return changes.size() >= count;
    }
    std::vector<std::string> changes;
};

TEST_F(LibusbBusTest, HotplugReportsTheDetachAndTheReturnInDfuMode) {
    usbfs->plug(keyboardConfig(0x1340));
    startBus();
    InterfaceRecorder recorder;
    GP::DeviceNotificationHelper::instance().registerListener(&recorder);
    DFUDevice device;
    ASSERT_TRUE(device.openDfuCapable({GP::fromUtf8(scanKeyboards().at(0))}));
    // Detach makes the keyboard leave and come back on the same port in DFU mode.
    ASSERT_TRUE(device.detach());
    device.close();
    const bool seen = recorder.waitFor(2);
    // Unregistered before asserting, so a failed assertion cannot leave the stack-held recorder
    // registered.
    GP::DeviceNotificationHelper::instance().unregisterListener(&recorder);
    ASSERT_TRUE(seen);
    // Removal of 0x1340, then arrival of its DFU id 0x1342 at port 1-1.
    EXPECT_EQ(recorder.changes, (std::vector<std::string>{
                                    "-\\\\?\\usb#vid_17cc&pid_1340&rev_0044#1-1",
                                    "+\\\\?\\usb#vid_17cc&pid_1342&rev_0044#1-1",
                                }));
}

TEST_F(LibusbBusTest, HidNodesOfApplicationModeKeyboardsCarryTheirIdentity) {
    usbfs->plug(keyboardConfig(0x1360));
    usbfs->plug(keyboardConfig(0x1350, true)); // no HID node in DFU mode
    startBus();
    std::vector<tBusDevice> devices;
    ASSERT_TRUE(bus->listDevices(devices));
    std::vector<tBusDevice> hid;
    for (const tBusDevice& d : devices) {
        if (d.isHid)
            hid.push_back(d);
    }
    // Only the application-mode keyboard contributes a HID node.
    ASSERT_EQ(hid.size(), 1u);
    EXPECT_EQ(hid[0].vendorId, 0x17CC);
    EXPECT_EQ(hid[0].productId, 0x1360);
    EXPECT_EQ(hid[0].revision, 68);
    auto handle = bus->openHid(hid[0]);
    ASSERT_TRUE(handle);
    GP::String serial;
    // The serial is read as a string through the HID handle.
    ASSERT_TRUE(handle->string(HidHandle::kSerialNumber, serial));
    EXPECT_EQ(GP::toUtf8(serial), defaultSerial(0x1360));
}

} // namespace
} // namespace VHL2
