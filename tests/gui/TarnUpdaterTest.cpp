// clang-format off
// GoogleTest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>
// clang-format on

#include "tests/gui/UpdaterUnderX.h"
#include "tests/support/Watchdog.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr const char* kTitle = "TRN Firmware Updater";
constexpr const char* kNeedsUpdate = "model=49,rev=68,aux=12";
// The alert dialog's width in units.
constexpr int kAlertWidth = 14 + 32 + 12 + 330 + 14;

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// tarn-updater on a desktop of the test's own; the watchdog ends a hung run.
class TarnUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = desktop.startDesktop();
        if (!why.empty())
            GTEST_SKIP() << why;
    }

    ::Window launchAndWait(const std::vector<std::string>& arguments, const char* state,
                           const std::vector<std::string>& environment = {}) {
        EXPECT_TRUE(desktop.launch(arguments, environment));
        const ::Window window = desktop.waitForWindow(kTitle, 10s);
        EXPECT_NE(window, 0u) << desktop.program().output();
        EXPECT_TRUE(desktop.waitForState(state, 10s)) << desktop.program().output();
        return window;
    }

    // The end of the program's output, for failure messages.
    std::string tail() {
        const std::string& out = desktop.program().output();
        return out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    }

    Watchdog watchdog{std::chrono::seconds(90)};
    UpdaterUnderX desktop;
};

// The product: a keyboard that needs an update is updated with one click.
TEST_F(TarnUpdaterTest, UpdateThroughTheWindowAndFinish) {
    const ::Window window = launchAndWait({"--simulate", kNeedsUpdate}, "UpdateAvailable");
    ASSERT_NE(window, 0u);

    int width = 0, height = 0;
    desktop.clientSize(window, width, height);
    EXPECT_EQ(width, 627);
    EXPECT_EQ(height, 335);
    const XSizeHints hints = desktop.sizeHints(window);
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, 627);
    EXPECT_EQ(hints.max_width, 627);
    EXPECT_EQ(hints.min_height, 335);
    EXPECT_EQ(hints.max_height, 335);

    ASSERT_TRUE(desktop.waitForWidget("FirmwareUpdaterButtonAction", true, 5s));
    ASSERT_TRUE(desktop.clickWidget(window, "FirmwareUpdaterButtonAction"));
    ASSERT_TRUE(desktop.waitForState("Updating", 5s)) << tail();
    // The real waits: the keyboard re-enumerates, the worker waits for its restart.
    ASSERT_TRUE(desktop.waitForState("Finished", 40s)) << tail();
    // The tree that the update pass after the state change describes.
    ASSERT_TRUE(desktop.waitForOutput("\"FINISH\"", 5s)) << tail();
    EXPECT_FALSE(desktop.widget("FirmwareUpdaterButtonAction").has_value());
    EXPECT_NE(tail().find(".FirmwareUpdaterInstalledFirmwareRevisionValue [state=success]"),
              std::string::npos)
        << tail();
    EXPECT_NE(tail().find("\"FINISH\""), std::string::npos) << tail();
    const std::vector<std::string> states = desktop.states();
    EXPECT_EQ(states, (std::vector<std::string>{"WaitingForDevice", "UpdateAvailable", "Updating",
                                                "Finished"}));

    ASSERT_TRUE(desktop.clickWidget(window, "FirmwareUpdaterButtonQuit"));
    EXPECT_EQ(desktop.program().wait(10s), 0) << tail();
}

// A desktop set to 192 dpi (Xft.dpi, as desktops and xrdb set it) gets the
// window at twice the size, and the pointer still reaches what it points at:
// the tree keeps its units, the screen has twice as many pixels.
TEST_F(TarnUpdaterTest, ADoubleDensityDesktopGetsTheWindowAtTwiceTheSize) {
    desktop.setXResources("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n");
    const ::Window window = launchAndWait({"--simulate", kNeedsUpdate}, "UpdateAvailable");
    ASSERT_NE(window, 0u);

    int width = 0, height = 0;
    desktop.clientSize(window, width, height);
    EXPECT_EQ(width, 1254);
    EXPECT_EQ(height, 670);
    const XSizeHints hints = desktop.sizeHints(window);
    EXPECT_EQ(hints.min_width, 1254);
    EXPECT_EQ(hints.max_height, 670);

    ASSERT_TRUE(desktop.waitForWidget("FirmwareUpdaterButtonAction", true, 5s));
    const auto action = desktop.widget("FirmwareUpdaterButtonAction");
    ASSERT_TRUE(action.has_value());
    EXPECT_LT(action->x + action->width, 628) << "the tree is in units";
    ASSERT_TRUE(desktop.click(window, 2 * action->centreX(), 2 * action->centreY()));
    ASSERT_TRUE(desktop.waitForState("Updating", 10s)) << tail();

    // The quit question is scaled as well: its units doubled, its text and buttons in them.
    desktop.closeWindow(window);
    const ::Window dialog = desktop.waitForWindow("TARN SERIES FIRMWARE UPDATER", 10s);
    ASSERT_NE(dialog, 0u) << tail();
    int dialogWidth = 0, dialogHeight = 0;
    desktop.clientSize(dialog, dialogWidth, dialogHeight);
    EXPECT_EQ(dialogWidth, 2 * kAlertWidth);
    EXPECT_EQ(dialogHeight % 2, 0);
    EXPECT_GT(dialogHeight, 2 * 100);
    if (const char* folder = std::getenv("TARN_GUI_CAPTURE_DIR")) {
        desktop.capture(dialog, std::string(folder) + "/alert@2x.png");
        desktop.capture(window, std::string(folder) + "/updating@2x.png");
    }
    ASSERT_TRUE(desktop.key(dialog, "Escape"));
}

// TARN_SCALE overrides the desktop's density; 627 x 335 units at 1.5 round to whole pixels.
TEST_F(TarnUpdaterTest, TheScaleVariableOverridesTheDesktopDensity) {
    desktop.setXResources("Xft.dpi: 192\n");
    const ::Window window =
        launchAndWait({"--simulate", kNeedsUpdate}, "UpdateAvailable", {"TARN_SCALE=1.5"});
    ASSERT_NE(window, 0u);
    int width = 0, height = 0;
    desktop.clientSize(window, width, height);
    EXPECT_EQ(width, 941);
    EXPECT_EQ(height, 503);
}

struct tFailure {
    const char* name;
    const char* keyboard;
    const char* state;
    const char* text;
};

void PrintTo(const tFailure& failure, std::ostream* os) {
    *os << failure.keyboard;
}

class TarnUpdaterFailure : public TarnUpdaterTest,
                           public ::testing::WithParamInterface<tFailure> {};

TEST_P(TarnUpdaterFailure, EndsInItsState) {
    const ::Window window = launchAndWait({"--simulate", GetParam().keyboard}, "UpdateAvailable");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.waitForWidget("FirmwareUpdaterButtonAction", true, 5s));
    // The keyboard way: the focus marker is on UPDATE.
    ASSERT_TRUE(desktop.key(window, "Return"));
    ASSERT_TRUE(desktop.waitForState(GetParam().state, 40s)) << tail();
    ASSERT_TRUE(desktop.waitForOutput(GetParam().text, 5s)) << tail();
    ASSERT_TRUE(desktop.key(window, "Escape"));
    EXPECT_EQ(desktop.program().wait(10s), 0) << tail();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TarnUpdaterFailure,
    ::testing::Values(
        tFailure{"NoReturn", "model=49,rev=68,aux=12,no-return", "BootFailed", "click RETRY"},
        tFailure{"FailBlock", "model=49,rev=68,aux=12,fail-block=3", "Failed", "(error -2)"},
        tFailure{"RejectImage", "model=49,rev=68,aux=12,reject-image", "Failed", "(error -2)"}),
    [](const ::testing::TestParamInfo<tFailure>& info) { return std::string(info.param.name); });

// The close box asks while the keyboard is written; No keeps going, Yes ends.
TEST_F(TarnUpdaterTest, CloseBoxDuringTheUpdateAsksFirst) {
    const ::Window window = launchAndWait({"--simulate", kNeedsUpdate}, "UpdateAvailable");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.key(window, "Return"));
    ASSERT_TRUE(desktop.waitForState("Updating", 10s)) << tail();

    desktop.closeWindow(window);
    ::Window dialog = desktop.waitForWindow("TARN SERIES FIRMWARE UPDATER", 10s);
    ASSERT_NE(dialog, 0u) << tail();
    EXPECT_EQ(desktop.transientFor(dialog), window);
    EXPECT_TRUE(contains(desktop.atomList(dialog, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"));
    EXPECT_TRUE(
        contains(desktop.atomList(dialog, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DIALOG"));
    // The wheel keeps turning behind the dialog.
    const std::size_t before = desktop.program().output().size();
    ASSERT_TRUE(desktop.program().waitForOutput(
        [&](const std::string& out) { return out.find("[step=S", before) != std::string::npos; },
        5s))
        << tail();

    if (const char* folder = std::getenv("TARN_GUI_CAPTURE_DIR")) {
        desktop.capture(dialog, std::string(folder) + "/alert.png");
        desktop.capture(window, std::string(folder) + "/updating.png");
    }
    ASSERT_TRUE(desktop.key(dialog, "Escape")); // No, the default
    ASSERT_TRUE(desktop.waitForState("Finished", 40s)) << tail();

    // Once finished nothing is running: the close box ends the program without a question.
    desktop.closeWindow(window);
    EXPECT_EQ(desktop.program().wait(10s), 0) << tail();
}

TEST_F(TarnUpdaterTest, YesEndsTheProgramDuringTheUpdate) {
    const ::Window window = launchAndWait({"--simulate", kNeedsUpdate}, "UpdateAvailable");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.key(window, "Return"));
    ASSERT_TRUE(desktop.waitForState("Updating", 10s)) << tail();
    desktop.closeWindow(window);
    const ::Window dialog = desktop.waitForWindow("TARN SERIES FIRMWARE UPDATER", 10s);
    ASSERT_NE(dialog, 0u) << tail();
    // Tab moves the mark from NO to YES; Enter presses it.
    ASSERT_TRUE(desktop.key(dialog, "Tab"));
    ASSERT_TRUE(desktop.key(dialog, "Return"));
    EXPECT_EQ(desktop.program().wait(10s), 0) << tail();
    EXPECT_NE(tail().find("UI.App: quitting during the update: the worker is asked to stop"),
              std::string::npos)
        << tail();
    EXPECT_FALSE(contains(desktop.states(), "Finished"));
}

// A second start hands over its file, brings the first window forward and ends.
TEST_F(TarnUpdaterTest, SecondStartHandsOverAndEnds) {
    const ::Window window = launchAndWait({"--simulate", kNeedsUpdate}, "UpdateAvailable");
    ASSERT_NE(window, 0u);
    char path[] = "/tmp/tarn-updater-file-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const TestSupport::tProgramResult second =
        desktop.runAnother({"--simulate", kNeedsUpdate, path});
    unlink(path);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output.find("UI.Wizard"), std::string::npos)
        << "the second start made a wizard";
    EXPECT_TRUE(desktop.waitForOutput(std::string("handed over by a second start: ") + path, 5s))
        << tail();
    EXPECT_EQ(programWindows(desktop.x()).size(), 1u);
    ASSERT_TRUE(desktop.key(window, "Escape"));
    EXPECT_EQ(desktop.program().wait(10s), 0) << tail();
}

// Without a display the program says so in one line and points to the command line.
TEST(TarnUpdaterWithoutDisplay, SaysSoAndEnds) {
    TestSupport::ChildProcess::tOptions options;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    const auto run = TestSupport::runProgram({TARN_UPDATER_PATH, "--simulate", kNeedsUpdate}, 10s,
                                             nullptr, options);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("tarn-firmware"), std::string::npos) << run.output;
    const std::string lastLine = run.output.substr(run.output.find("tarn-updater:"));
    EXPECT_EQ(std::count(lastLine.begin(), lastLine.end(), '\n'), 1) << run.output;
}

TEST(TarnUpdaterCommandLine, HelpVersionAndBadOptions) {
    const auto help = TestSupport::runProgram({TARN_UPDATER_PATH, "--help"}, 10s);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--simulate"), std::string::npos);
    const auto version = TestSupport::runProgram({TARN_UPDATER_PATH, "--version"}, 10s);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "tarn-updater 1.1.2 (R110)\n");
    const auto bad = TestSupport::runProgram({TARN_UPDATER_PATH, "--simulate", "model=50"}, 10s);
    EXPECT_EQ(bad.exitCode, 64) << bad.output;
    const auto unknown = TestSupport::runProgram({TARN_UPDATER_PATH, "--frobnicate"}, 10s);
    EXPECT_EQ(unknown.exitCode, 64) << unknown.output;
}

} // namespace
