#include "tests/cli/TarnFirmwareRun.h"

#include <csignal>
#include <cstdlib>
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

// The summary's rows below its headings, squeezed as summaryRow does, in their order.
std::vector<std::string> summaryRows(const std::string& output) {
    std::vector<std::string> rows;
    const std::size_t summary = output.find("\nSummary:\n");
    if (summary == std::string::npos)
        return rows;
    std::size_t at = output.find('\n', summary + 10) + 1;
    for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string squeezed;
        for (char c : output.substr(at, end - at))
            if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' '))
                squeezed += c;
        rows.push_back(squeezed);
    }
    return rows;
}

// The column a terminal shows `part` at in the line holding it: characters, not bytes.
std::size_t shownColumn(const std::string& output, const std::string& lineStart,
                        const std::string& part) {
    const std::size_t line = output.rfind("\n" + lineStart);
    const std::size_t at = output.find(part, line + 1);
    std::size_t column = 0;
    for (std::size_t i = line + 1; i < at; ++i)
        column += (static_cast<unsigned char>(output[i]) & 0xC0) != 0x80;
    return column;
}

// A serial number with a terminal's escape sequence and a character of two
// bytes: shown escaped in the rows and the summary, whose columns still line up.
TEST(UpdateAllTest, SerialNumbersAreShownEscapedAndAligned) {
    const tProgramResult run =
        tarnFirmware({"update", "--all", "--simulate",
                      "model=49,rev=68,aux=13,serial=\xc3\xa9\x1b[2J,mode=dfu,return-ms=100;"
                      "model=88,rev=69,aux=14,serial=U1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(contains(run.output, "\x1b")) << run.output;
    EXPECT_TRUE(contains(run.output, "serial number \xc3\xa9\\x1b[2J\n")) << run.output;
    EXPECT_EQ(summaryRow(run.output, "\xc3\xa9\\x1b[2J"), "\xc3\xa9\\x1b[2J TN49 68 69 updated")
        << run.output;
    EXPECT_EQ(shownColumn(run.output, "\xc3\xa9", "TN49"), shownColumn(run.output, "U1 ", "TN88"))
        << run.output;
}

// Two keyboards share a serial number: each row's AFTER is its own keyboard's.
TEST(UpdateAllTest, TheAfterColumnIsTheUpdatedKeyboards) {
    const tProgramResult run =
        tarnFirmware({"update", "--all", "--simulate",
                      "model=49,rev=68,aux=13,serial=S,mode=dfu,return-ms=100;"
                      "model=61,rev=60,aux=13,serial=S,mode=dfu,fail-block=3"});
    EXPECT_EQ(run.exitCode, 4) << run.output;
    const std::vector<std::string> rows = summaryRows(run.output);
    ASSERT_EQ(rows.size(), 2u) << run.output;
    EXPECT_EQ(rows[0], "S TN49 68 69 updated") << run.output;
    EXPECT_EQ(rows[1], "S TN61 60 60 failed") << run.output;
}

// It opens, then never answers: named in the listing and on the log, not left out.
TEST(UpdateAllTest, AKeyboardThatDoesNotAnswerIsNamed) {
    const std::string keyboards = "model=49,rev=69,aux=13,serial=A;model=88,silent-descriptors";
    const std::string named = "a TARN SERIES keyboard at 1-2 does not answer";
    setenv("TARN_LOG", "VHL.USBDevice", 1);
    const tProgramResult list = tarnFirmware({"list", "--simulate", keyboards});
    const tProgramResult all = tarnFirmware({"update", "--all", "--simulate", keyboards});
    unsetenv("TARN_LOG");
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_TRUE(contains(list.output, "cannot be used: " + named)) << list.output;
    EXPECT_TRUE(contains(list.output, "VHL.USBDevice: " + named)) << list.output;
    EXPECT_EQ(all.exitCode, 2) << all.output;
    const std::vector<std::string> rows = summaryRows(all.output);
    ASSERT_EQ(rows.size(), 2u) << all.output;
    EXPECT_EQ(rows[1], "- - - - cannot be used") << all.output;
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

// The refusal names the keyboard by its serial number, escaped as everywhere.
TEST(KeyboardLockTest, TheRefusalShowsTheSerialNumberEscaped) {
    const std::string keyboard = "model=49,rev=68,aux=13,serial=L\x07K,mode=dfu,return-ms=100";
    tProgramResult second;
    bool started = false;
    const tProgramResult first =
        tarnFirmware({"update", "--simulate", keyboard}, [&](const std::string& output, int) {
            if (!started && contains(output, "Please stand by")) {
                started = true;
                second = tarnFirmware({"update", "--all", "--simulate", keyboard});
            }
        });
    ASSERT_TRUE(started) << first.output;
    EXPECT_EQ(second.exitCode, 75) << second.output;
    EXPECT_TRUE(contains(second.output, "serial number L\\x07K is already being updated"))
        << second.output;
    EXPECT_FALSE(contains(second.output, "\x07")) << second.output;
}

// The serial number comes from the device: it names the lock file only escaped,
// and a long one by its digest, within the 255 bytes of a file name.
TEST(KeyboardLockTest, ASerialNumberThatIsNoFileNameStillLocks) {
    for (const std::string& serial : {std::string("../../etc/x"), std::string("a b%c"),
                                      std::string("."), std::string(100, '%')}) {
        const tProgramResult run =
            tarnFirmware({"update", "--simulate", "model=49,rev=69,aux=13,serial=" + serial});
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
