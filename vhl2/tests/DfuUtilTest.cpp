/*
 * Runs dfu-util as a separate program against keyboards that UsbfsFixture emulates. SetUp writes a
 * main image for the 49-key model, with revision 69, to a file under the fixture's root directory.
 * dfuUtil() puts the program name in front of the arguments, runs it with a 30-second limit and
 * appends its output to the caller's string. The tests cover listing in both modes, a download in
 * DFU mode, a detach followed by a download, and a refusal during manifestation.
 */
#include "tests/support/ChildProcess.h"
#include "vhl2/tests/SimFixture.h"
#include "vhl2/tests/usbfs/UsbfsFixture.h"

#include <fstream>

namespace VHL2 {
namespace {

constexpr uint16_t kModel49Mask = 1u << 1;

// The keyboard model against a DFU host that none of us wrote: dfu-util, in
// its own process, reaching the emulated keyboard through the preload library.
class DfuUtilTest : public UsbfsFixture {
protected:
    void SetUp() override {
        UsbfsFixture::SetUp();
        imageFile = usbfs->rootDir() + "/main.bin";
        std::ofstream out(imageFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()),
                  static_cast<std::streamsize>(image.size()));
    }

    int dfuUtil(std::vector<std::string> arguments, std::string& output) {
        arguments.insert(arguments.begin(), "dfu-util");
        const TestSupport::tProgramResult run =
            TestSupport::runProgram(arguments, std::chrono::seconds(30));
        output += run.output;
        return run.exitCode;
    }

    // Built before SetUp runs, so the file written there holds this image of 96512 bytes.
    std::vector<uint8_t> image = makeFirmwareImage(kModel49Mask, 1, 69, 96512 - 16);
    std::string imageFile;
};

TEST_F(DfuUtilTest, ListsTheKeyboardInBothModes) {
    usbfs->plug(keyboardConfig(0x1350));
    usbfs->plug(keyboardConfig(0x1360, true));
    std::string output;
    ASSERT_EQ(dfuUtil({"-l"}, output), 0) << output;
    EXPECT_NE(output.find("Found Runtime: [17cc:1350]"), std::string::npos) << output;
    // The keyboard plugged in DFU mode is listed as a DFU device under its DFU-mode product id.
    EXPECT_NE(output.find("Found DFU: [17cc:1362]"), std::string::npos) << output;
    EXPECT_NE(output.find("serial=\"" + defaultSerial(0x1360) + "\""), std::string::npos) << output;
}

TEST_F(DfuUtilTest, DownloadsAMainImageThatTheKeyboardAccepts) {
    usbfs->plug(keyboardConfig(0x1350, true));
    std::string output;
    ASSERT_EQ(dfuUtil({"-d", "17cc:1352", "-D", imageFile}, output), 0) << output;
    EXPECT_EQ(usbfs->mainRevision(0), 69) << output;
    // After a successful download the keyboard is back in dfuIDLE.
    EXPECT_EQ(usbfs->dfuState(0), eDfuState::kDfuIdle) << output;
}

TEST_F(DfuUtilTest, DetachesFromApplicationModeAndDownloads) {
    usbfs->plug(keyboardConfig(0x1350));
    std::string output;
    // Both ids are given so that dfu-util finds the keyboard before and after the detach; -E is
    // its detach delay in seconds.
    ASSERT_EQ(dfuUtil({"-d", "17cc:1350,17cc:1352", "-E", "1", "-D", imageFile}, output), 0)
        << output;
    EXPECT_TRUE(usbfs->inDfuMode(0)) << output;
    EXPECT_EQ(usbfs->mainRevision(0), 69) << output;
}

// dfu-util ends with status 0 here too; what counts is that it reads the refusal.
TEST_F(DfuUtilTest, AnImageForAnotherModelIsRefusedInManifestation) {
    usbfs->plug(keyboardConfig(0x1410, true));
    std::string output;
    dfuUtil({"-d", "17cc:1412", "-D", imageFile}, output);
    // The image carries the 49-key model bit, so the 88-key keyboard refuses it with status 2 and
    // keeps revision 68.
    EXPECT_NE(output.find("dfuERROR, status(2)"), std::string::npos) << output;
    EXPECT_EQ(usbfs->mainRevision(0), 68) << output;
}

} // namespace
} // namespace VHL2
