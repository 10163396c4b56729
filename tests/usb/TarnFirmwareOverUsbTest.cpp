/*
 * Runs the program at TARN_FIRMWARE_PATH as its own process against keyboards plugged into the
 * fixture's emulated usbfs, then checks both its output and the emulated devices' state.
 * tarnFirmware puts the program path in front of the arguments and runs it through runProgram with
 * the default limit. It returns the exit code, which is -1 after a signal or a time-out, together
 * with the interleaved output.
 */
#include "tests/support/ChildProcess.h"
#include "vhl2/tests/usbfs/UsbfsFixture.h"

namespace {

using VHL2::keyboardConfig;

// The real program, in its own process, updating an emulated keyboard through
// libusb, with the update's real waits.
class TarnFirmwareOverUsbTest : public VHL2::UsbfsFixture {
protected:
    // Arguments are taken by value so the path can go in front without changing the caller's list.
    int tarnFirmware(std::vector<std::string> arguments, std::string& output) {
        arguments.insert(arguments.begin(), TARN_FIRMWARE_PATH);
        const TestSupport::tProgramResult run = TestSupport::runProgram(arguments);
        output = run.output;
        return run.exitCode;
    }
};

TEST_F(TarnFirmwareOverUsbTest, UpdatesBothImagesAndVerifies) {
    VHL2::tKeyboardConfig keyboard = keyboardConfig(0x1410);
    keyboard.mainRevision = 68;
    keyboard.auxRevision = 12;
    keyboard.returnMs = 1500;
    usbfs->plug(keyboard);
    std::string output;
    EXPECT_EQ(tarnFirmware({"update"}, output), 0) << output;
    EXPECT_NE(output.find("successfully updated"), std::string::npos) << output;
    EXPECT_EQ(output.find("simulated"), std::string::npos) << output;
    // Success in the output is not enough: the device itself must report the new revisions and be
    // out of update mode.
    EXPECT_EQ(usbfs->mainRevision(0), 69) << output;
    EXPECT_EQ(usbfs->auxRevision(0), 14) << output;
    EXPECT_FALSE(usbfs->inDfuMode(0)) << output;
}

TEST_F(TarnFirmwareOverUsbTest, ListsKeyboardsInBothModes) {
    usbfs->plug(keyboardConfig(0x1350));
    // The second keyboard is plugged with the flag set, and the checks below expect it listed in
    // update mode.
    usbfs->plug(keyboardConfig(0x1340, true));
    std::string output;
    EXPECT_EQ(tarnFirmware({"list", "--json"}, output), 0) << output;
    EXPECT_NE(output.find("\"model\": \"TN49\", \"mode\": \"application\""), std::string::npos)
        << output;
    EXPECT_NE(output.find("\"model\": \"TN25\", \"mode\": \"update\""), std::string::npos)
        << output;
    // Where the keyboards sit, as sysfs names them: bus 1, ports 1 and 2.
    EXPECT_NE(output.find("#1-1#{2370559d-dd84-429a-9ecc-fbc0cf5c1621}\", \"location\": \"1-1\""),
              std::string::npos)
        << output;
    // The second keyboard's location is matched by itself, without the identifier that comes
    // before the first one.
    EXPECT_NE(output.find("\"location\": \"1-2\""), std::string::npos) << output;
}

} // namespace
