/*
 * Runs the built tarn-firmware program end to end against simulated keyboards described with
 * --simulate, and checks its exit codes and printed text. Parameterised cases cover
 * single-keyboard updates. The other tests cover choosing by serial number, escaping device
 * strings, JSON listing, usage errors, interrupts and hang-ups, a tampered copy of the program,
 * and a closed output pipe. Each run is a separate process, and the output callback is the one
 * point where a test can act while that process is still running.
 */
#include "tests/cli/JsonCheck.h"
#include "tests/cli/TarnFirmwareRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestSupport::tProgramResult;

// One update run: the simulated keyboard description, the exit code expected, texts that must
// appear in the given order, and texts that must not appear anywhere.
struct tUpdateCase {
    const char* name;
    const char* keyboard;
    int exitCode;
    std::vector<const char*> says;
    std::vector<const char*> neverSays;
};

// gtest uses this to print a case by its keyboard description rather than as raw bytes.
void PrintTo(const tUpdateCase& c, std::ostream* os) {
    *os << c.keyboard;
}

class UpdateRun : public ::testing::TestWithParam<tUpdateCase> {};

// Each case is one real run, with the update's real 5 s waits.
TEST_P(UpdateRun, ExitCodeAndMessages) {
    const tUpdateCase& c = GetParam();
    const tProgramResult run = tarnFirmware({"update", "--simulate", c.keyboard});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    // In this order: the main image always goes before the auxiliary one.
    std::size_t from = 0;
    // from moves to the start of each match, so each text must be found at or after the previous
    // one. A missing text leaves from unchanged, so the texts after it are still checked.
    for (const char* text : c.says) {
        const std::size_t at = run.output.find(text, from);
        EXPECT_NE(at, std::string::npos) << "missing \"" << text << "\" in order in:\n"
                                         << run.output;
        from = at == std::string::npos ? from : at;
    }
    for (const char* text : c.neverSays)
        EXPECT_FALSE(contains(run.output, text)) << "unexpected \"" << text << "\" in:\n"
                                                 << run.output;
}

// The lambda names each instance after its name field, for example
// Keyboards/UpdateRun.ExitCodeAndMessages/UpToDate. The exit codes these cases expect are 2 with
// no keyboard, 3 when it never returns to update mode, 4 on a failed transfer and 64 on misuse.
INSTANTIATE_TEST_SUITE_P(
    Keyboards, UpdateRun,
    ::testing::Values(
        tUpdateCase{"MainImageOnly",
                    "model=49,rev=68,aux=13",
                    0,
                    {"simulated", "Installed firmware: 68", "main image", "94720 / 94720 bytes",
                     "Restarting the keyboard",
                     "The firmware of your TARN SERIES Keyboard was successfully updated."},
                    {"auxiliary image"}},
        tUpdateCase{"BothImagesMainFirst",
                    "model=49,rev=69,aux=12",
                    0,
                    {"69 / 12", "69 / 13", "main image", "auxiliary image", "17192 / 17192 bytes",
                     "Restarting the keyboard", "successfully updated"},
                    {}},
        tUpdateCase{"UpToDate",
                    "model=88,rev=69,aux=14",
                    0,
                    {"Currently there is no newer firmware for your TARN SERIES Keyboard."},
                    {"Entering firmware update mode"}},
        tUpdateCase{"UnpluggedDuringDownload",
                    "model=49,unplug-block=20",
                    4,
                    {"(error -2)"},
                    {"successfully updated"}},
        tUpdateCase{
            "NeverBackInUpdateMode", "model=49,no-return", 3, {"power-cycle it"}, {"main image"}},
        tUpdateCase{"SeveralWithoutSerial",
                    "model=61,rev=60,aux=13;model=25,rev=69,aux=13",
                    64,
                    {"--serial", "TN61", "TN25"},
                    {"Entering firmware update mode"}},
        tUpdateCase{"NoKeyboard", "", 2, {"Please connect your TARN SERIES Keyboard"}, {}},
        tUpdateCase{"UnknownKeyInDescription", "model=49,colour=red", 64, {"colour"}, {}}),
    [](const ::testing::TestParamInfo<tUpdateCase>& info) { return std::string(info.param.name); });

// With two keyboards --serial is needed. B2 picks the TN25, which is already up to date, so the
// run ends with 0 and nothing sent.
TEST(TarnFirmwareTest, SerialChoosesAmongSeveralKeyboards) {
    const tProgramResult run =
        tarnFirmware({"update", "--serial", "B2", "--simulate",
                      "model=61,rev=69,aux=13,serial=A1;model=25,rev=69,aux=13,serial=B2"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "TN25")) << run.output;
    EXPECT_TRUE(contains(run.output, "no newer firmware")) << run.output;
}

// The serial holds a non-ASCII character on the command line and in the simulated device alike,
// and it must still match.
TEST(TarnFirmwareTest, SerialBeyondAsciiChoosesTheKeyboard) {
    const tProgramResult run = tarnFirmware(
        {"update", "--serial", "\u00dc1", "--simulate", "model=49,rev=69,aux=13,serial=\u00dc1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "no newer firmware")) << run.output;
}

// A device's strings reach the terminal with their control characters escaped.
TEST(TarnFirmwareTest, ControlCharactersInDeviceStringsAreEscaped) {
    // Both commands print the serial. Its ESC and BEL bytes must appear as the text \x1b and \x07,
    // and no raw ESC may reach the output.
    for (const char* command : {"list", "update"}) {
        const tProgramResult run =
            tarnFirmware({command, "--simulate", "model=49,rev=69,aux=13,serial=a\x1b[31mred\x07"});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(contains(run.output, "a\\x1b[31mred\\x07")) << run.output;
        EXPECT_FALSE(contains(run.output, "\x1b")) << run.output;
    }
}

TEST(TarnFirmwareTest, ListAsJsonIsValid) {
    const tProgramResult run =
        tarnFirmware({"list", "--json", "--simulate",
                      "model=49,rev=68,serial=Quote\"Back\\slash;model=88,mode=dfu,serial="});
    EXPECT_EQ(run.exitCode, 0);
    // Text may come before the JSON, so the check starts at the first brace. The serials holding a
    // quote, a backslash or nothing at all exercise the string escaping.
    const std::size_t json = run.output.find('{');
    ASSERT_NE(json, std::string::npos) << run.output;
    EXPECT_TRUE(isValidJson(run.output.substr(json))) << run.output;
    EXPECT_TRUE(contains(run.output, "\"updateAvailable\": true")) << run.output;
    EXPECT_TRUE(contains(run.output, "\"mode\": \"update\"")) << run.output;
}

TEST(TarnFirmwareTest, UsageErrors) {
    // Every one of these argument lists is misuse and must exit with 64, while --help alone
    // succeeds.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"flash"},
                                                      {"update", "--json"},
                                                      {"list", "--serial", "X"},
                                                      {"update", "--simulate"}}) {
        EXPECT_EQ(tarnFirmware(arguments).exitCode, 64);
    }
    EXPECT_EQ(tarnFirmware({"--help"}).exitCode, 0);
}

TEST(TarnFirmwareTest, FirstInterruptWarnsSecondStops) {
    int sent = 0;
    const tProgramResult run =
        tarnFirmware({"update", "--simulate", "model=49,rev=68,aux=13,return-ms=100"},
                     [&](const std::string& output, int pid) {
                         // sent holds back the second SIGINT until the program has answered the
                         // first with its warning, so each signal reaches a different stage.
                         if (sent == 0 && contains(output, "Please stand by"))
                             kill(pid, SIGINT), ++sent;
                         else if (sent == 1 && contains(output, "Press Ctrl-C again"))
                             kill(pid, SIGINT), ++sent;
                     });
    EXPECT_EQ(sent, 2) << run.output;
    EXPECT_EQ(run.exitCode, 130) << run.output;
    EXPECT_TRUE(contains(run.output, "Stopped")) << run.output;
    EXPECT_FALSE(contains(run.output, "successfully updated")) << run.output;
}

// A lone SIGINT during the transfer only prints the warning, and the update goes on to succeed.
TEST(TarnFirmwareTest, ASingleInterruptLetsTheUpdateFinish) {
    bool sent = false;
    const tProgramResult run =
        tarnFirmware({"update", "--simulate", "model=49,rev=68,aux=13,return-ms=100"},
                     [&](const std::string& output, int pid) {
                         if (!sent && contains(output, "Please stand by"))
                             kill(pid, SIGINT), sent = true;
                     });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "stopping now may leave the keyboard in update mode"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "successfully updated")) << run.output;
}

// The keyboard with no serial number is updated and never comes back; the
// other one, up to date, must not be taken for it.
TEST(TarnFirmwareTest, AnotherKeyboardDoesNotConfirmTheUpdate) {
    // --serial= picks the keyboard with an empty serial, the TN88 in update mode, whose return
    // takes 60 s. The up-to-date TN25 with serial B appears meanwhile, and taking it for the
    // returning keyboard would wrongly report success instead of exit code 4.
    const tProgramResult run = tarnFirmware(
        {"update", "--serial=", "--simulate",
         "model=25,rev=69,aux=13,serial=B;model=88,rev=68,serial=,mode=dfu,return-ms=60000"});
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_TRUE(contains(run.output, "could not be verified")) << run.output;
    EXPECT_FALSE(contains(run.output, "successfully updated")) << run.output;
}

// Its auxiliary image is ahead of ours: after the main image nothing is due,
// though "69 / 15" is not "69 / 13".
TEST(TarnFirmwareTest, AKeyboardAheadInOneImageIsUpdated) {
    const tProgramResult run =
        tarnFirmware({"update", "--simulate", "model=25,rev=68,aux=15,mode=dfu,return-ms=100"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "69 / 15")) << run.output;
    EXPECT_TRUE(contains(run.output, "successfully updated")) << run.output;
}

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program file damaged inside a built-in image: the update is refused before
// the keyboard is even detached.
TEST(TarnFirmwareTest, ADamagedBuiltInImageIsNeverSent) {
    std::string program = fileBytes(TARN_FIRMWARE_PATH);
    const std::string image = fileBytes(TN49_MAIN_IMAGE_PATH);
    ASSERT_GT(image.size(), 5000u);
    // A 64-byte piece from offset 4000 of the image locates its embedded copy inside the program.
    // Flipping one bit 10 bytes into that match damages the image, and the update must then stop
    // before detaching the keyboard.
    const std::size_t at = program.find(image.substr(4000, 64));
    ASSERT_NE(at, std::string::npos);
    program[at + 10] ^= 0x40;
    const std::string damaged = ::testing::TempDir() + "tarn-firmware-damaged";
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << program;
    ASSERT_EQ(chmod(damaged.c_str(), 0755), 0);

    const tProgramResult run =
        TestSupport::runProgram({damaged, "update", "--simulate", "model=49,rev=68,aux=13"});
    // The copy is removed before the expectations, which do not end the test, so it is gone
    // whatever they find.
    unlink(damaged.c_str());
    EXPECT_EQ(run.exitCode, 4) << run.output;
    EXPECT_TRUE(contains(run.output, "damaged")) << run.output;
    EXPECT_FALSE(contains(run.output, "Entering firmware update mode")) << run.output;
}

// Standard output is a pipe whose reader quits early (`| head -4`).
TEST(TarnFirmwareTest, AClosedOutputPipeDoesNotStopTheUpdate) {
    // Closing the output while the program still runs needs ChildProcess's separate start,
    // wait-for-output, close and wait steps.
    TestSupport::ChildProcess child;
    ASSERT_TRUE(child.start({TARN_FIRMWARE_PATH, "update", "--simulate",
                             "model=49,rev=68,aux=13,mode=dfu,return-ms=100"}));
    // The reader leaves after the first lines, as `| head -4` does.
    ASSERT_TRUE(child.waitForOutput(
        [](const std::string& output) {
            // Four newlines mean four complete lines, which is what head -4 reads before leaving.
            return std::count(output.begin(), output.end(), '\n') >= 4;
        },
        std::chrono::seconds(30)))
        << child.output();
    child.closeOutput();
    // The program must carry on to a normal exit within 60 s. Being ended by SIGPIPE on its next
    // write would show as -1.
    const int exitCode = child.wait(std::chrono::seconds(60));
    EXPECT_FALSE(child.timedOut());
    EXPECT_EQ(exitCode, 0) << "-1: ended by a signal";
}

TEST(TarnFirmwareTest, AHangUpIsTakenAsTheFirstInterrupt) {
    int sent = 0;
    const tProgramResult run =
        tarnFirmware({"update", "--simulate", "model=49,rev=68,aux=13,mode=dfu,return-ms=100"},
                     [&](const std::string& output, int pid) {
                         // The text stays in the output, so the callback fires on two successive
                         // reads and sends two SIGHUPs. Since the update must still succeed, a
                         // hang-up counts only as a first interrupt, never as the second.
                         if (sent < 2 && contains(output, "Please stand by"))
                             kill(pid, SIGHUP), ++sent;
                     });
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "stopping now may leave the keyboard in update mode"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "successfully updated")) << run.output;
}

} // namespace
