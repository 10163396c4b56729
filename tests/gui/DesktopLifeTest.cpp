// tarn-updater as a desktop program: it ends in order whatever ends its
// display, its window or its process, and draws the same on every screen.
// clang-format off
// GoogleTest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>
// clang-format on

#include "tests/gui/UpdaterUnderX.h"
#include "tests/gui/WindowCapture.h"
#include "tests/support/Watchdog.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "TRN Firmware Updater";
constexpr const char* kNeedsUpdate = "model=49,rev=68,aux=12";
constexpr const char* kFinishedText =
    "tarn-updater: The firmware of your TARN SERIES Keyboard was successfully updated.";

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A folder of the test's own, gone with it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tarn-gui-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class DesktopLifeTest : public ::testing::Test {
protected:
    std::string start(const std::string& screen = "1280x800x24",
                      const std::vector<std::string>& serverOptions = {}) {
        return desktop.startDesktop(screen, serverOptions);
    }

    // The program with its crash dumps kept in the scratch folder.
    ::Window launchAndWait(const char* state, std::vector<std::string> environment = {}) {
        environment.push_back("XDG_STATE_HOME=" + scratch.path().string());
        EXPECT_TRUE(desktop.launch({"--simulate", kNeedsUpdate}, environment));
        const ::Window window = desktop.waitForWindow(kTitle, 10s);
        EXPECT_NE(window, 0u) << desktop.program().output();
        EXPECT_TRUE(desktop.waitForState(state, 10s)) << desktop.program().output();
        return window;
    }

    void startUpdate(::Window window) {
        ASSERT_TRUE(desktop.waitForWidget("FirmwareUpdaterButtonAction", true, 5s));
        ASSERT_TRUE(desktop.key(window, "Return"));
        ASSERT_TRUE(desktop.waitForState("Updating", 10s)) << tail();
    }

    const std::string& output() { return desktop.program().output(); }
    std::string tail() {
        const std::string& out = desktop.program().output();
        return out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    }

    // The update ran to its end and the program ended with its exit code and state text.
    void expectUpdateFinished() {
        EXPECT_EQ(desktop.program().wait(60s), 0) << tail();
        EXPECT_EQ(desktop.states().back(), "Finished") << tail();
        EXPECT_TRUE(has(output(), kFinishedText)) << tail();
    }

    // An orderly end leaves no dump and no word of a crash.
    void expectNoCrash() {
        const fs::path dumps = scratch.path() / "tarn-updater";
        EXPECT_TRUE(!fs::exists(dumps) || fs::is_empty(dumps)) << "a crash dump was written";
        EXPECT_FALSE(has(output(), "double free")) << tail();
        EXPECT_FALSE(has(output(), "internal error")) << tail();
    }

    // The end a program without its display comes to: code 2, one line, no dump.
    void expectLostDisplayEnd() {
        EXPECT_EQ(desktop.program().wait(10s), 2) << tail();
        EXPECT_TRUE(has(output(), "tarn-updater: the connection to the X display was lost"))
            << tail();
        expectNoCrash();
    }

    Watchdog watchdog{std::chrono::seconds(120)};
    ScratchFolder scratch;
    UpdaterUnderX desktop;
};

TEST_F(DesktopLifeTest, XServerEndingWhileIdleEndsTheProgramInOrder) {
    ASSERT_EQ(start(), "");
    ASSERT_NE(launchAndWait("UpdateAvailable"), 0u);
    desktop.killServer();
    expectLostDisplayEnd();
}

TEST_F(DesktopLifeTest, XServerEndingDuringTheUpdateLetsItFinish) {
    ASSERT_EQ(start(), "");
    const ::Window window = launchAndWait("UpdateAvailable");
    ASSERT_NE(window, 0u);
    startUpdate(window);
    desktop.killServer();
    // The update's exit code, as tarn-firmware gives it.
    expectUpdateFinished();
    expectNoCrash();
}

// xkill closes the program's connection to the server: the same as a lost display.
TEST_F(DesktopLifeTest, ConnectionKilledAsXkillDoesEndsTheProgramInOrder) {
    ASSERT_EQ(start(), "");
    const ::Window window = launchAndWait("UpdateAvailable");
    ASSERT_NE(window, 0u);
    ASSERT_EQ(desktop.runOnDesktop({"xdotool", "windowkill", std::to_string(window)}), 0);
    expectLostDisplayEnd();
}

// xdotool windowclose destroys the window, as scripts do.
TEST_F(DesktopLifeTest, MainWindowDestroyedByAnotherProgramEndsTheProgram) {
    ASSERT_EQ(start(), "");
    const ::Window window = launchAndWait("UpdateAvailable");
    ASSERT_NE(window, 0u);
    ASSERT_EQ(desktop.runOnDesktop({"xdotool", "windowclose", std::to_string(window)}), 0);
    EXPECT_EQ(desktop.program().wait(10s), 0) << tail();
    expectNoCrash();
}

TEST_F(DesktopLifeTest, MainWindowDestroyedDuringTheUpdateEndsWhenItHasFinished) {
    ASSERT_EQ(start(), "");
    const ::Window window = launchAndWait("UpdateAvailable");
    ASSERT_NE(window, 0u);
    startUpdate(window);
    ASSERT_EQ(desktop.runOnDesktop({"xdotool", "windowclose", std::to_string(window)}), 0);
    ASSERT_TRUE(desktop.waitForOutput("the program ends when it has finished", 5s)) << tail();
    // While the first still finishes its update, a second start gets a window
    // of its own instead of handing over to one that has none.
    const auto second = desktop.runAnother({"--simulate", kNeedsUpdate});
    EXPECT_TRUE(has(second.output, "UI.Wizard: state")) << second.output;
    expectUpdateFinished();
}

TEST_F(DesktopLifeTest, TerminationDuringTheUpdateIsHeldUntilItHasFinished) {
    ASSERT_EQ(start(), "");
    const ::Window window = launchAndWait("UpdateAvailable");
    ASSERT_NE(window, 0u);
    startUpdate(window);
    desktop.program().signal(SIGTERM);
    ASSERT_TRUE(desktop.waitForOutput("the program ends when it has finished", 5s)) << tail();
    expectUpdateFinished();
    expectNoCrash();
}

TEST_F(DesktopLifeTest, ASecondTerminationDuringTheUpdateEndsAtOnce) {
    ASSERT_EQ(start(), "");
    const ::Window window = launchAndWait("UpdateAvailable");
    ASSERT_NE(window, 0u);
    startUpdate(window);
    desktop.program().signal(SIGINT);
    ASSERT_TRUE(desktop.waitForOutput("the program ends when it has finished", 5s)) << tail();
    desktop.program().signal(SIGTERM);
    EXPECT_EQ(desktop.program().wait(5s), 130) << tail();
    EXPECT_NE(desktop.states().back(), "Finished") << tail();
}

TEST_F(DesktopLifeTest, TerminationWhileIdleEndsInOrder) {
    ASSERT_EQ(start(), "");
    ASSERT_NE(launchAndWait("UpdateAvailable"), 0u);
    desktop.program().signal(SIGTERM);
    EXPECT_EQ(desktop.program().wait(10s), 0) << tail();
    expectNoCrash();
}

// The quit question is moot once the worker has ended: it goes, and so does the program.
TEST_F(DesktopLifeTest, QuitQuestionLeftOpenClosesWhenTheUpdateEnds) {
    ASSERT_EQ(start(), "");
    const ::Window window = launchAndWait("UpdateAvailable");
    ASSERT_NE(window, 0u);
    startUpdate(window);
    desktop.closeWindow(window);
    ASSERT_NE(desktop.waitForWindow("TARN SERIES FIRMWARE UPDATER", 10s), 0u) << tail();
    EXPECT_EQ(desktop.program().wait(60s), 0) << tail();
    EXPECT_FALSE(has(output(), "quitting during the update")) << tail();
}

// The stand-in xdg-open writes the address it was given into a file.
TEST_F(DesktopLifeTest, ControlKAndControlHOpenTheirPagesThroughXdgOpen) {
    ASSERT_EQ(start(), "");
    const fs::path opened = scratch.path() / "opened";
    {
        std::ofstream script(scratch.path() / "xdg-open");
        script << "#!/bin/sh\necho \"$1\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(scratch.path() / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const ::Window window = launchAndWait(
        "UpdateAvailable", {"PATH=" + scratch.path().string() + ":" + (path ? path : "/usr/bin")});
    ASSERT_NE(window, 0u);
    const auto readOpened = [&] {
        std::ifstream in(opened);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const auto waitForLines = [&](std::size_t lines) {
        for (int i = 0; i < 250; ++i) {
            const std::string text = readOpened();
            if (std::size_t(std::count(text.begin(), text.end(), '\n')) >= lines)
                return text;
            std::this_thread::sleep_for(20ms);
        }
        return readOpened();
    };
    ASSERT_TRUE(desktop.key(window, "ctrl+k"));
    EXPECT_EQ(waitForLines(1), "https://www.vexmar.example/support/knowledge-base\n");
    ASSERT_TRUE(desktop.key(window, "ctrl+h"));
    EXPECT_EQ(waitForLines(2), "https://www.vexmar.example/support/knowledge-base\n"
                               "https://www.vexmar.example/\n");
}

// A screen without a true-colour visual: one line, and a code that says it failed.
TEST_F(DesktopLifeTest, EightBitPseudoColourScreenIsRefusedInOneLine) {
    ASSERT_EQ(start("1024x768x8"), "");
    TestSupport::ChildProcess::tOptions options;
    options.environment = {"DISPLAY=" + desktop.displayName()};
    const auto run = TestSupport::runProgram({TARN_UPDATER_PATH, "--simulate", kNeedsUpdate}, 10s,
                                             nullptr, options);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    const std::string line = run.output.substr(run.output.find("tarn-updater:"));
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << run.output;
    EXPECT_TRUE(has(line, "pseudo-colour")) << run.output;
}

struct tScreen {
    const char* name;
    const char* screen;
    bool sharedMemory;
};

void PrintTo(const tScreen& screen, std::ostream* os) {
    *os << screen.name;
}

class ScreenDepth : public DesktopLifeTest, public ::testing::WithParamInterface<tScreen> {
protected:
    // The window in UpdateAvailable on a fresh desktop of this kind.
    std::vector<std::uint32_t> render(const std::string& screen, bool sharedMemory, int& width,
                                      int& height) {
        UpdaterUnderX other;
        const std::string why = other.startDesktop(
            screen, sharedMemory ? std::vector<std::string>{}
                                 : std::vector<std::string>{"-extension", "MIT-SHM"});
        EXPECT_EQ(why, "");
        if (!why.empty())
            return {};
        EXPECT_TRUE(other.launch({"--simulate", kNeedsUpdate}));
        const ::Window window = other.waitForWindow(kTitle, 10s);
        EXPECT_TRUE(other.waitForState("UpdateAvailable", 10s));
        EXPECT_TRUE(other.waitForWidget("FirmwareUpdaterButtonAction", true, 5s));
        // The tree is logged before the pixels reach the screen.
        other.program().waitForOutput([](const std::string&) { return false; }, 500ms);
        return windowPixels(other.x(), window, width, height);
    }
};

TEST_P(ScreenDepth, RendersAsOnA24BitScreen) {
    int width = 0, height = 0, referenceWidth = 0, referenceHeight = 0;
    const auto reference = render("1280x800x24", true, referenceWidth, referenceHeight);
    const auto pixels = render(GetParam().screen, GetParam().sharedMemory, width, height);
    ASSERT_EQ(width, referenceWidth);
    ASSERT_EQ(height, referenceHeight);
    ASSERT_FALSE(pixels.empty());
    // A 5-6-5 screen keeps 5 or 6 bits of each channel; nothing else may differ.
    int differing = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        for (int shift : {16, 8, 0}) {
            const int a = int((pixels[i] >> shift) & 0xFF), b = int((reference[i] >> shift) & 0xFF);
            if (std::abs(a - b) > 8) {
                ++differing;
                break;
            }
        }
    EXPECT_EQ(differing, 0) << "of " << pixels.size() << " pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenDepth,
    ::testing::Values(tScreen{"Depth16", "1280x800x16", true},
                      tScreen{"Depth16WithoutSharedMemory", "1280x800x16", false},
                      tScreen{"Depth30", "1280x800x30", true},
                      tScreen{"Depth24WithoutSharedMemory", "1280x800x24", false}),
    [](const ::testing::TestParamInfo<tScreen>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The window and the command line never update one keyboard at once: the
// second one to start is refused with a text of its own and nothing is sent.
TEST_F(DesktopLifeTest, WindowIsRefusedAKeyboardThatTarnFirmwareIsUpdating) {
    ASSERT_EQ(start(), "");
    const ::Window window = launchAndWait("UpdateAvailable");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.waitForWidget("FirmwareUpdaterButtonAction", true, 5s));
    TestSupport::ChildProcess firmware;
    ASSERT_TRUE(firmware.start({TARN_FIRMWARE_PATH, "update", "--simulate", kNeedsUpdate}));
    ASSERT_TRUE(firmware.waitForText("Please stand by", 10s)) << firmware.output();

    ASSERT_TRUE(desktop.key(window, "Return"));
    const ::Window refusal = desktop.waitForWindow("TARN SERIES FIRMWARE UPDATER", 10s);
    ASSERT_NE(refusal, 0u) << tail();
    EXPECT_TRUE(desktop.program().waitForText(
        "UI.App: the keyboard is being updated by another program", 5s))
        << tail();
    ASSERT_TRUE(desktop.key(refusal, "Return"));
    ASSERT_TRUE(desktop.waitForState("BootFailed", 10s)) << tail();
    EXPECT_EQ(firmware.wait(60s), 0) << firmware.output();
    ASSERT_TRUE(desktop.key(window, "Escape"));
    EXPECT_EQ(desktop.program().wait(10s), 0) << tail();
}

TEST_F(DesktopLifeTest, TarnFirmwareIsRefusedAKeyboardThatTheWindowIsUpdating) {
    ASSERT_EQ(start(), "");
    const ::Window window = launchAndWait("UpdateAvailable");
    ASSERT_NE(window, 0u);
    startUpdate(window);
    const auto firmware =
        TestSupport::runProgram({TARN_FIRMWARE_PATH, "update", "--simulate", kNeedsUpdate}, 20s);
    EXPECT_EQ(firmware.exitCode, 75) << firmware.output;
    EXPECT_TRUE(has(firmware.output, "already being updated by another program"))
        << firmware.output;
    ASSERT_TRUE(desktop.waitForState("Finished", 60s)) << tail();
}

// ":N" and "unix:N" are one display, so one session and one window.
TEST_F(DesktopLifeTest, ASecondStartThroughAnotherSpellingOfTheDisplayHandsOver) {
    ASSERT_EQ(start(), "");
    ASSERT_NE(launchAndWait("UpdateAvailable"), 0u);
    TestSupport::ChildProcess::tOptions options;
    options.environment = {"DISPLAY=unix" + desktop.displayName() + ".0", "TARN_LOG=UI.Wizard"};
    const auto second = TestSupport::runProgram({TARN_UPDATER_PATH, "--simulate", kNeedsUpdate},
                                                10s, nullptr, options);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_FALSE(has(second.output, "UI.Wizard")) << "the second start made a wizard";
    EXPECT_EQ(programWindows(desktop.x()).size(), 1u);
}

} // namespace
