#include "vhl2/src/DFUDevice.h"
#include "vhl2/tests/usbfs/UsbfsFixture.h"

namespace VHL2 {
namespace {

const std::string kDriverClass = "#{2370559d-dd84-429a-9ecc-fbc0cf5c1621}";

using LibusbBusTest = UsbfsFixture;

TEST_F(LibusbBusTest, ListsKeyboardsOfBothModesByPortWithTheirIdentity) {
    usbfs->plug(keyboardConfig(0x1350));
    usbfs->plug(keyboardConfig(0x1410, true));
    startBus();
    EXPECT_EQ(scanKeyboards(), (std::vector<std::string>{
                                   "\\\\?\\usb#vid_17cc&pid_1350&rev_0044#1-1" + kDriverClass,
                                   "\\\\?\\usb#vid_17cc&pid_1412&rev_0044#1-2" + kDriverClass,
                               }));

    DFUDevice device;
    ASSERT_TRUE(device.openDfuCapable({GP::fromUtf8(scanKeyboards().at(0))}));
    EXPECT_EQ(device.info().vendorId, 0x17CC);
    EXPECT_EQ(device.info().productId, 0x1350);
    EXPECT_EQ(device.info().revision, 68);
    EXPECT_EQ(GP::toUtf8(device.info().product), "Tarn T49");
    EXPECT_EQ(GP::toUtf8(device.info().serialNumber), defaultSerial(0x1350));
    EXPECT_EQ(device.dfuProtocol(), 1);
    EXPECT_EQ(device.transferSize(), 512);
    uint32_t aux = 0;
    EXPECT_TRUE(device.readVendorWord(1, aux));
    EXPECT_EQ(aux, 13u);
}

} // namespace
} // namespace VHL2
