// clang-format off
// GoogleTest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>
// clang-format on

#include "tests/gui/UpdaterUnderX.h"
#include "tests/support/Watchdog.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/select.h>
#include <thread>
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

    // The window has that client size, and the window manager is told it is
    // neither smaller nor larger.
    void expectFixedClientSize(::Window window, int width, int height) {
        int clientWidth = 0, clientHeight = 0;
        desktop.clientSize(window, clientWidth, clientHeight);
        EXPECT_EQ(clientWidth, width);
        EXPECT_EQ(clientHeight, height);
        const XSizeHints hints = desktop.sizeHints(window);
        EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
        EXPECT_EQ(hints.min_width, width);
        EXPECT_EQ(hints.max_width, width);
        EXPECT_EQ(hints.min_height, height);
        EXPECT_EQ(hints.max_height, height);
    }

    Watchdog watchdog{std::chrono::seconds(90)};
    UpdaterUnderX desktop;
};

// The product: a keyboard that needs an update is updated with one click.
TEST_F(TarnUpdaterTest, UpdateThroughTheWindowAndFinish) {
    const ::Window window = launchAndWait({"--simulate", kNeedsUpdate}, "UpdateAvailable");
    ASSERT_NE(window, 0u);

    expectFixedClientSize(window, 627, 335);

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

    expectFixedClientSize(window, 1254, 670);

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
    // The window keeps painting while the worker is given its 500 ms: the line may be far from the
    // end.
    EXPECT_NE(desktop.program().output().find(
                  "UI.App: quitting during the update: the worker is asked to stop"),
              std::string::npos)
        << tail();
    EXPECT_FALSE(contains(desktop.states(), "Finished"));
}

// Pings a window every 100 ms as a window manager does (_NET_WM_PING in a
// WM_PROTOCOLS message, answered by sending it back to the root window), on a
// connection of its own, and measures each answer.
class WindowManagerPing {
public:
    WindowManagerPing(const std::string& display, ::Window window)
        : x_(XOpenDisplay(display.c_str())), window_(window) {
        if (!x_)
            return;
        protocols_ = XInternAtom(x_, "WM_PROTOCOLS", False);
        ping_ = XInternAtom(x_, "_NET_WM_PING", False);
        XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
        XSync(x_, False);
        thread_ = std::thread([this] { run(); });
    }
    ~WindowManagerPing() {
        stop();
        if (x_)
            XCloseDisplay(x_);
    }
    bool ok() const { return x_ != nullptr; }

    // Stops pinging and gives the last answers time to come.
    void stop() {
        if (!thread_.joinable())
            return;
        stopping_ = true;
        thread_.join();
    }
    struct tPing {
        std::chrono::steady_clock::time_point sent;
        long latencyMs = -1; // -1: no answer
    };
    std::vector<tPing> pings() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pings_;
    }
    // Pings sent in [from, to) and how many of them were answered late or never.
    int sentBetween(std::chrono::steady_clock::time_point from,
                    std::chrono::steady_clock::time_point to, int& bad, long& worstMs) const {
        int sent = 0;
        bad = 0;
        worstMs = 0;
        for (const tPing& p : pings()) {
            if (p.sent < from || p.sent >= to)
                continue;
            ++sent;
            if (p.latencyMs < 0 || p.latencyMs > 200)
                ++bad;
            worstMs = p.latencyMs < 0 ? 100000 : std::max(worstMs, p.latencyMs);
        }
        return sent;
    }

private:
    static constexpr long kFirstId = 0x10000000;

    void send(long id) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_;
        event.xclient.message_type = protocols_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(ping_);
        event.xclient.data.l[1] = id; // the timestamp field, matched in the answer
        event.xclient.data.l[2] = long(window_);
        XSendEvent(x_, window_, False, NoEventMask, &event);
        XFlush(x_);
    }
    void receive() {
        while (XPending(x_)) {
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type != ClientMessage || event.xclient.message_type != protocols_ ||
                Atom(event.xclient.data.l[0]) != ping_ ||
                ::Window(event.xclient.data.l[2]) != window_)
                continue;
            const long index = event.xclient.data.l[1] - kFirstId;
            std::lock_guard<std::mutex> lock(mutex_);
            if (index >= 0 && index < long(pings_.size()) && pings_[index].latencyMs < 0)
                pings_[index].latencyMs =
                    long(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - pings_[index].sent)
                             .count());
        }
    }
    void run() {
        using clock = std::chrono::steady_clock;
        auto next = clock::now();
        auto end = clock::time_point::max();
        while (clock::now() < end) {
            if (stopping_ && end == clock::time_point::max())
                end = clock::now() + 300ms;
            if (end == clock::time_point::max() && clock::now() >= next) {
                long id;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    id = kFirstId + long(pings_.size());
                    pings_.push_back({clock::now()});
                }
                send(id);
                next += 100ms;
            }
            receive();
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(ConnectionNumber(x_), &readable);
            timeval timeout{0, 5000};
            select(ConnectionNumber(x_) + 1, &readable, nullptr, nullptr, &timeout);
        }
        receive();
    }

    ::Display* x_;
    ::Window window_;
    Atom protocols_ = 0, ping_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<tPing> pings_;
};

// The action button as the last widget tree before `until` drew it.
std::string lastActionButtonLine(const std::string& output, std::size_t from, std::size_t until) {
    std::string line;
    for (std::size_t at = output.find("#FirmwareUpdaterButtonAction", from);
         at != std::string::npos && at < until;
         at = output.find("#FirmwareUpdaterButtonAction", at + 1))
        line = output.substr(at, output.find('\n', at) - at);
    return line;
}

// The window manager's pings are answered within 200 ms through the three
// waits that block the window's thread: the keyboard's restart after UPDATE
// the quit guard's join, and the keyboard that is not back at
// once after the update. The taken button shows disabled, not held down.
TEST_F(TarnUpdaterTest, AnswersPingsDuringEveryWait) {
    using clock = std::chrono::steady_clock;
    // Back only 7 s after each restart: the 5 s wait after the detach ends
    // without it (RETRY then finds it), and so does the worker's, which makes
    // the wizard wait 5 s more.
    const ::Window window =
        launchAndWait({"--simulate", "model=49,rev=68,aux=12,return-ms=7000"}, "UpdateAvailable");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(desktop.waitForWidget("FirmwareUpdaterButtonAction", true, 5s));
    WindowManagerPing pinger(desktop.displayName(), window);
    ASSERT_TRUE(pinger.ok());
    std::this_thread::sleep_for(500ms);

    // 1. UPDATE: detach and the 5 s wait.
    const std::size_t mark = desktop.program().output().size();
    const auto update = clock::now();
    ASSERT_TRUE(desktop.clickWidget(window, "FirmwareUpdaterButtonAction"));
    ASSERT_TRUE(desktop.waitForState("BootFailed", 15s)) << tail();
    const auto bootFailed = clock::now();
    EXPECT_GE(bootFailed - update, 5s);
    {
        const std::string out = desktop.program().output();
        const std::string taken = lastActionButtonLine(out, mark, out.find("BootFailed", mark));
        EXPECT_NE(taken.find("\"UPDATE\""), std::string::npos) << taken;
        EXPECT_EQ(taken.find(":enabled"), std::string::npos) << taken;
        EXPECT_EQ(taken.find(":down"), std::string::npos) << taken;
    }

    // 2. RETRY once the keyboard is back in update mode; the update starts at once.
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(desktop.clickWidget(window, "FirmwareUpdaterButtonAction"));
    ASSERT_TRUE(desktop.waitForState("Updating", 10s)) << tail();
    // 3. The close box while the worker runs: the guard joins for 500 ms, then asks.
    std::this_thread::sleep_for(500ms);
    const auto close = clock::now();
    desktop.closeWindow(window);
    const ::Window dialog = desktop.waitForWindow("TARN SERIES FIRMWARE UPDATER", 10s);
    ASSERT_NE(dialog, 0u) << tail();
    const auto asked = clock::now();
    ASSERT_TRUE(desktop.key(dialog, "Escape")); // No

    // 4. The worker's 5 s wait, then the wizard's 5 s wait for the keyboard.
    ASSERT_TRUE(desktop.waitForState("Finished", 40s)) << tail();
    const auto finished = clock::now();
    pinger.stop();

    struct tPhase {
        const char* name;
        clock::time_point from, to;
        int atLeast;
    };
    const tPhase phases[] = {{"restart after UPDATE", update, bootFailed, 45},
                             {"quit guard", close, asked, 3},
                             {"keyboard missing after the update", asked, finished, 80}};
    for (const tPhase& phase : phases) {
        int bad = 0;
        long worst = 0;
        const int sent = pinger.sentBetween(phase.from, phase.to, bad, worst);
        EXPECT_GE(sent, phase.atLeast) << phase.name;
        EXPECT_EQ(bad, 0) << phase.name << ": " << bad << " of " << sent
                          << " pings unanswered within 200 ms, the worst " << worst << " ms";
    }
    ASSERT_TRUE(desktop.key(window, "Escape"));
    EXPECT_EQ(desktop.program().wait(10s), 0) << tail();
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

// The launcher's notification, as the text of the ClientMessages sent to the
// root window: each carries 20 bytes, the first as _NET_STARTUP_INFO_BEGIN.
class StartupInfoReader {
public:
    explicit StartupInfoReader(const std::string& displayName)
        : x_(XOpenDisplay(displayName.c_str())) {
        if (!x_)
            return;
        begin_ = XInternAtom(x_, "_NET_STARTUP_INFO_BEGIN", False);
        more_ = XInternAtom(x_, "_NET_STARTUP_INFO", False);
        XSelectInput(x_, DefaultRootWindow(x_), PropertyChangeMask);
        XSync(x_, False);
    }
    ~StartupInfoReader() {
        if (x_)
            XCloseDisplay(x_);
    }

    // The first whole message, or empty when none came in time.
    std::string waitForMessage(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::string text;
        while (x_ && std::chrono::steady_clock::now() < end) {
            while (XPending(x_)) {
                XEvent event;
                XNextEvent(x_, &event);
                if (event.type != ClientMessage || event.xclient.format != 8 ||
                    (event.xclient.message_type != begin_ && event.xclient.message_type != more_))
                    continue;
                if (event.xclient.message_type == begin_)
                    text.clear();
                const char* bytes = event.xclient.data.b;
                const std::size_t length = strnlen(bytes, 20);
                text.append(bytes, length);
                if (length < 20)
                    return text;
            }
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }

private:
    ::Display* x_;
    Atom begin_ = 0, more_ = 0;
};

// Started from a launcher: once the window is up the launch is reported complete
// (the busy cursor ends), and docks match the window to its desktop entry.
TEST_F(TarnUpdaterTest, EndsTheLaunchersStartupNotification) {
    StartupInfoReader reader(desktop.displayName());
    const std::string id = "launcher/tarn \"1\"_TIME42";
    ASSERT_TRUE(desktop.launch({"--simulate", kNeedsUpdate}, {"DESKTOP_STARTUP_ID=" + id}));
    const ::Window window = desktop.waitForWindow(kTitle, 10s);
    ASSERT_NE(window, 0u) << tail();
    EXPECT_EQ(reader.waitForMessage(10s), "remove: ID=\"launcher/tarn \\\"1\\\"_TIME42\"");

    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(desktop.x(), window, &hint));
    const std::string windowClass = hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    std::ifstream entry(TARN_DESKTOP_ENTRY_PATH);
    std::string line, wmClass;
    while (std::getline(entry, line))
        if (line.rfind("StartupWMClass=", 0) == 0)
            wmClass = line.substr(15);
    EXPECT_EQ(wmClass, windowClass);

    // A second start from the launcher shows no window of its own: it ends its launch too.
    const TestSupport::tProgramResult second =
        desktop.runAnother({"--simulate", kNeedsUpdate}, {"DESKTOP_STARTUP_ID=second_TIME43"});
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(reader.waitForMessage(10s), "remove: ID=\"second_TIME43\"");
}

// Without a display the program says so in one line and points to the command line.
// It writes nothing either: the folder for crash dumps is made only for a dump.
TEST(TarnUpdaterWithoutDisplay, SaysSoAndEnds) {
    char home[] = "/tmp/tarn-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    TestSupport::ChildProcess::tOptions options;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_STATE_HOME"};
    options.environment = {std::string("HOME=") + home + "/missing"};
    const auto run = TestSupport::runProgram({TARN_UPDATER_PATH, "--simulate", kNeedsUpdate}, 10s,
                                             nullptr, options);
    const bool wroteHome = access((std::string(home) + "/missing").c_str(), F_OK) == 0;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    EXPECT_FALSE(wroteHome);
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
