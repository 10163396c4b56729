#include "tests/cli/TarnFirmwareRun.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::tProgramResult;

// The summary row of one keyboard, with the columns' spacing squeezed to one blank.
std::string summaryRow(const std::string& output, const std::string& serial) {
    const std::size_t summary = output.find("\nSummary:\n");
    if (summary == std::string::npos)
        return {};
    const std::size_t at = output.find("\n" + serial + " ", summary);
    if (at == std::string::npos)
        return {};
    const std::string line = output.substr(at + 1, output.find('\n', at + 1) - at - 1);
    std::string squeezed;
    for (char c : line)
        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' '))
            squeezed += c;
    return squeezed;
}

// One real run with the update's real waits; the failing keyboard starts in
// update mode, which spares it the wait for the switch.
TEST(UpdateAllTest, UpdatesWhatNeedsItAndExitsWithTheWorstOutcome) {
    const tProgramResult run = tarnFirmware(
        {"update", "--all", "--simulate",
         "model=88,rev=69,aux=14,serial=U1;model=49,rev=68,aux=13,serial=N2,return-ms=100;"
         "model=61,rev=60,aux=13,serial=F3,mode=dfu,fail-block=3"});
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_TRUE(contains(run.output, "SERIAL  MODEL  BEFORE  AFTER  OUTCOME")) << run.output;
    EXPECT_EQ(summaryRow(run.output, "U1"), "U1 TN88 69 69 up to date") << run.output;
    EXPECT_EQ(summaryRow(run.output, "N2"), "N2 TN49 68 69 updated") << run.output;
    EXPECT_EQ(summaryRow(run.output, "F3").substr(0, 8), "F3 TN61 ") << run.output;
    EXPECT_TRUE(contains(summaryRow(run.output, "F3"), " failed")) << run.output;
    // One after another, in the bus's order; the up-to-date one is left alone.
    EXPECT_LT(run.output.find("[2/3] TN49"), run.output.find("[3/3] TN61")) << run.output;
    EXPECT_FALSE(contains(run.output, "[1/3]")) << run.output;
}

TEST(UpdateAllTest, NothingToDoIsSuccess) {
    const tProgramResult run =
        tarnFirmware({"update", "--all", "--simulate",
                      "model=88,rev=69,aux=14,serial=U1;model=25,rev=69,aux=13,serial=U2"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(summaryRow(run.output, "U2"), "U2 TN25 69 69 up to date") << run.output;
    EXPECT_FALSE(contains(run.output, "Entering firmware update mode")) << run.output;
}

TEST(UpdateAllTest, NoKeyboardAndMisuse) {
    EXPECT_EQ(tarnFirmware({"update", "--all", "--simulate", ""}).exitCode, 2);
    EXPECT_EQ(tarnFirmware({"update", "--all", "--serial", "A1"}).exitCode, 64);
    EXPECT_EQ(tarnFirmware({"list", "--all"}).exitCode, 64);
}

// Both runs are started by this process, so they share the simulated keyboard.
// The second is started while the first is sending the firmware; the keyboard
// starts in update mode, which spares the wait for the switch.
TEST(KeyboardLockTest, ASecondUpdateOfTheSameKeyboardIsRefused) {
    const std::string keyboard = "model=49,rev=68,aux=13,serial=LOCK1,mode=dfu,return-ms=100";
    for (const bool bySerial : {false, true}) {
        tProgramResult second;
        bool started = false;
        const tProgramResult first =
            tarnFirmware({"update", "--simulate", keyboard}, [&](const std::string& output, int) {
                if (!started && contains(output, "Please stand by")) {
                    started = true;
                    second =
                        bySerial
                            ? tarnFirmware({"update", "--serial", "LOCK1", "--simulate", keyboard})
                            : tarnFirmware({"update", "--simulate", keyboard});
                }
            });
        ASSERT_TRUE(started) << first.output;
        EXPECT_EQ(second.exitCode, 75) << second.output;
        EXPECT_TRUE(contains(second.output,
                             "serial number LOCK1 is already being updated by another program"))
            << second.output;
        EXPECT_FALSE(contains(second.output, "Entering firmware update mode")) << second.output;
        EXPECT_EQ(first.exitCode, 0) << first.output;
    }
    // Once the first has finished the keyboard is free again.
    EXPECT_EQ(
        tarnFirmware({"update", "--simulate", "model=49,rev=69,aux=13,serial=LOCK1"}).exitCode, 0);
}

// The serial number comes from the device: it names the lock file only escaped.
TEST(KeyboardLockTest, ASerialNumberThatIsNoFileNameStillLocks) {
    for (const char* serial : {"../../etc/x", "a b%c", "."}) {
        const tProgramResult run = tarnFirmware(
            {"update", "--simulate", std::string("model=49,rev=69,aux=13,serial=") + serial});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_FALSE(contains(run.output, "cannot be locked")) << run.output;
    }
}

TEST(TarnFirmwareVersionTest, PrintsTheVersionOfItsVersionData) {
    const tProgramResult run = tarnFirmware({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "tarn-firmware 1.1.2 (R110)\n");
}

TEST(ListLocationTest, ListShowsTheLinuxUsbLocationBesideThePath) {
    const tProgramResult text = tarnFirmware({"list", "--simulate", "model=49;model=88"});
    EXPECT_TRUE(contains(text.output, "\n  USB 1-2  \\\\?\\usb#vid_17cc&pid_1410")) << text.output;
    const tProgramResult json = tarnFirmware({"list", "--json", "--simulate", "model=49"});
    EXPECT_TRUE(contains(json.output,
                         "#1-1#{2370559d-dd84-429a-9ecc-fbc0cf5c1621}\", \"location\": \"1-1\""))
        << json.output;
}

} // namespace
