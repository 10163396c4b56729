#pragma once

#include "gp/src/common/DeviceNotificationHelper.h"
#include "vhl2/linux/LibusbBus.h"
#include "vhl2/src/KnownDeviceTable.h"
#include "vhl2/src/USBDeviceFactory.h"
#include "vhl2/tests/usbfs/EmulatedUsbfs.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace VHL2 {

// Keyboards behind an emulated usbfs, and the libusb bus installed as the
// process's bus. The testbed comes first: libusb must find it when it starts.
class UsbfsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GP::DeviceNotificationHelper::instance().deliverPending();
        usbfs = std::make_unique<EmulatedUsbfs>();
    }

    // Starts libusb; call after the keyboards that are there from the start.
    void startBus() {
        std::string error;
        bus = LibusbBus::create(error);
        ASSERT_TRUE(bus) << error;
        scoped = std::make_unique<ScopedBus>(bus);
    }

    void TearDown() override {
        scoped.reset();
        bus.reset();
        GP::DeviceNotificationHelper::instance().deliverPending();
        usbfs.reset();
    }

    // The paths that a scan of the keyboard driver's class reports.
    std::vector<std::string> scanKeyboards() {
        std::vector<std::string> paths;
        USBDeviceFactory factory;
        factory.setCallbacks([&](const USBDeviceOSHandle& h,
                                 const USBDeviceFilter&) { paths.push_back(GP::toUtf8(h.path)); },
                             nullptr);
        EXPECT_TRUE(factory.scan(keyboardFilter, false));
        return paths;
    }

    const USBDeviceFilter keyboardFilter{VendorDriver, kKeyboardDriverGuid, "IOUSBDevice", 0x17CC,
                                         0};
    std::unique_ptr<EmulatedUsbfs> usbfs;
    std::shared_ptr<LibusbBus> bus;
    std::unique_ptr<ScopedBus> scoped;
};

inline tKeyboardConfig keyboardConfig(uint16_t model, bool dfuMode = false) {
    tKeyboardConfig config;
    config.model = model;
    config.dfuMode = dfuMode;
    config.serial = defaultSerial(model);
    config.returnMs = 50;
    return config;
}

} // namespace VHL2
