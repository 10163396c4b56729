/*
 * Runs one scripted user session twice and records each window's mouse, key, size and move events
 * as text lines for comparison. The headless backend gets the script through its injection calls;
 * a real X server gets it through xdotool. runOnHeadless and resizeOnHeadless each build their own
 * HeadlessSession, so the headless display is current only inside them. The X11 tests use the
 * loop, server and connection that X11Session provides. The damage test writes through the back
 * buffer and reads pixels back with XGetImage.
 */
#include "uia/tests/X11Session.h"

// The window backend's contract (Display.h) as a test: one input script, run
// on the headless backend by injection and on X11 through the X server, must
// reach the window as the same sequence of events; a resize reports its size
// before its move; only damaged rectangles reach the screen.

#include "uia/src/Application.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/testing/HeadlessSession.h"

#include <X11/Xutil.h>
#include <chrono>
#include <string>
#include <vector>

using namespace UIA;
using namespace std::chrono_literals;

namespace {

// One step of what a user does; points in client coordinates.
struct tStep {
    // xdotool presses and releases act wherever the last move left the pointer. That is why every
    // press at a new point follows a move to that point, and why each press carries the same point
    // as the move before it.
    enum eKind { kMove, kPress, kRelease, kKey } kind;
    tPoint at;
    // Left by default, so only the right-button steps and the key step set it.
    int button = kLeftButton; // kPress, kRelease; kKey: the key
};

// A click, a double click elsewhere, a right-button drag, then Enter.
const std::vector<tStep> kScript = {
    {tStep::kMove, {10, 10}},      {tStep::kPress, {10, 10}},
    {tStep::kRelease, {10, 10}},   {tStep::kMove, {60, 30}},
    {tStep::kPress, {60, 30}},     {tStep::kRelease, {60, 30}},
    {tStep::kPress, {60, 30}},     {tStep::kRelease, {60, 30}},
    {tStep::kMove, {100, 40}},     {tStep::kPress, {100, 40}, kRightButton},
    {tStep::kMove, {110, 45}},     {tStep::kRelease, {110, 45}, kRightButton},
    {tStep::kKey, {}, kKeyReturn},
};

// Input events as lines: "code x,y button modifiers" or "code key".
struct InputRecorder : StandaloneWindow {
    // One line per mouse or key event, in arrival order; the test compares the vectors whole.
    std::vector<std::string> input;
    std::vector<std::string> layout; // size and move events, with the size seen
    // Latches at the first show event so showAndWait can stop waiting.
    bool shown = false;
    bool handleEvent(int code, void* data) override {
        shown = shown || code == kShowEvent;
        // The range test treats every code from mouse-down to wheel as a mouse event. data is
        // checked because the cast dereferences it.
        if (code >= kMouseDownEvent && code <= kMouseWheelEvent && data) {
            const auto& m = *static_cast<tMouseEvent*>(data);
            input.push_back(std::to_string(code) + " " + std::to_string(m.position.x) + "," +
                            std::to_string(m.position.y) + " b" + std::to_string(m.button) + " m" +
                            std::to_string(m.modifiers));
        } else if ((code == kKeyDownEvent || code == kKeyUpEvent) && data) {
            input.push_back(std::to_string(code) + " k" +
                            std::to_string(static_cast<tKeyEvent*>(data)->key));
        } else if (code == kSizeEvent || code == kMoveEvent) {
            // The size comes from the window at the moment of the event, not from the event's
            // data. Each entry therefore shows whether the new size was already current when the
            // event arrived, which is what the ordering test checks.
            const tSize size = clientSize();
            layout.push_back(std::string(code == kSizeEvent ? "size " : "move ") +
                             std::to_string(size.width) + "x" + std::to_string(size.height));
        }
        return StandaloneWindow::handleEvent(code, data);
    }
    // rfind at position 0 is a prefix test. It matches the code that ends the expected list, so
    // the wait ends once the script's last event is in.
    bool sawKeyUp() const { return !input.empty() && input.back().rfind("121 ", 0) == 0; }
};

// The 200x100 client size is passed as right and bottom. left and top keep tWindowCreateParams'
// defaults, which kPositionGiven makes the position.
tWindowCreateParams clientRect(int width, int height) {
    tWindowCreateParams params;
    params.flags = kSizeGiven | kSizeIsClientSize | kPositionGiven;
    params.right = width;
    params.bottom = height;
    return params;
}

// The screen's pixel, as RGB.
std::uint32_t screenPixel(::Display* x, Window window, int px, int py) {
    // The mask keeps the low 24 bits, dropping any alpha or padding byte. A filled 0xFF00FF00
    // therefore reads back as 0x00FF00. The failure value has bits above those 24, so it can equal
    // no masked pixel.
    XImage* image = XGetImage(x, window, px, py, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xDEADBEEF;
    const std::uint32_t pixel = std::uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// The session is declared before the window, so the window is destroyed first, as HeadlessSession
// requires. advanceTime(20) after each step puts the two presses at 60,30 about 40 ms apart on the
// virtual clock, well inside the detector's 500 ms interval.
std::vector<std::string> runOnHeadless() {
    HeadlessSession session;
    InputRecorder window;
    EXPECT_TRUE(window.create(clientRect(200, 100), kNormalWindow, 0));
    window.show();
    const std::uintptr_t h = window.handle();
    for (const tStep& step : kScript) {
        switch (step.kind) {
        case tStep::kMove:
            session.display.pointerMove(h, step.at);
            break;
        case tStep::kPress:
            session.display.pointerDown(h, step.at, step.button);
            break;
        case tStep::kRelease:
            session.display.pointerUp(h, step.at, step.button);
            break;
        case tStep::kKey:
            session.display.keyDown(h, step.button);
            session.display.keyUp(h, step.button);
            break;
        }
        session.display.advanceTime(20);
    }
    // Nothing reaches the window until pump dispatches what the injections queued.
    session.pump();
    window.destroy();
    return window.input;
}

std::vector<std::string> resizeOnHeadless() {
    HeadlessSession session;
    InputRecorder window;
    EXPECT_TRUE(window.create(clientRect(200, 100), kNormalWindow, 0));
    // resize changes the window at once and queues the size event; pump delivers it.
    session.display.resize(window.handle(), {240, 130});
    session.pump();
    EXPECT_EQ(window.backBuffer()->width(), 240);
    window.destroy();
    return window.layout;
}

// xdotool's words for the script.
std::vector<std::string> xdotoolScript(Window window) {
    // mousemove with --window moves relative to that window. --sync waits until the move has taken
    // effect, so the next press lands at that point.
    std::vector<std::string> argv = {"xdotool"};
    const std::string id = std::to_string(window);
    for (const tStep& step : kScript) {
        // X button 3 is the right button and 1 the left. The key step always sends Return, the
        // only key in kScript.
        const std::string button = step.button == kRightButton ? "3" : "1";
        switch (step.kind) {
        case tStep::kMove:
            argv.insert(argv.end(), {"mousemove", "--sync", "--window", id,
                                     std::to_string(step.at.x), std::to_string(step.at.y)});
            break;
        case tStep::kPress:
            argv.insert(argv.end(), {"mousedown", button});
            break;
        case tStep::kRelease:
            argv.insert(argv.end(), {"mouseup", button});
            break;
        case tStep::kKey:
            argv.insert(argv.end(), {"key", "Return"});
            break;
        }
    }
    return argv;
}

class DisplayContractTest : public X11Session {
protected:
    // Skips when the base already skipped, and when xdotool is not installed.
    void SetUp() override {
        X11Session::SetUp();
        if (!IsSkipped() && !XServer::installed("xdotool"))
            GTEST_SKIP() << "xdotool is missing (./tarn setup installs it)";
    }

    bool showAndWait(InputRecorder& window) {
        window.show();
        return loop.runUntil([&] { return window.shown; }, 3s);
    }
};

// The headless lines are checked against a literal list first. The same script then goes through
// the X server, and the lines recorded there must equal the headless ones.
TEST_F(DisplayContractTest, OneInputScriptPostsTheSameEventsOnBothBackends) {
    const std::vector<std::string> headless = runOnHeadless();
    // Spelled out once, so that a change on both backends is seen too.
    const std::vector<std::string> expected = {
        "114 10,10 b0 m0",  "113 10,10 b0 m0",  "110 10,10 b1 m8",   "111 10,10 b1 m0",
        "113 60,30 b0 m0",  "110 60,30 b1 m8",  "111 60,30 b1 m0",   "112 60,30 b1 m8",
        "111 60,30 b1 m0",  "113 100,40 b0 m0", "110 100,40 b3 m32", "113 110,45 b0 m32",
        "111 110,45 b3 m0", "120 k13",          "121 k13",
    };
    EXPECT_EQ(headless, expected);

    InputRecorder window;
    ASSERT_TRUE(window.create(clientRect(200, 100), kNormalWindow, 0));
    ASSERT_TRUE(showAndWait(window));
    ASSERT_EQ(server.run(xdotoolScript(Window(window.handle()))), 0);
    // X events reach the window only while the fixture's loop runs, so the loop runs until the
    // script's last event is recorded or 5 s pass.
    ASSERT_TRUE(loop.runUntil([&] { return window.sawKeyUp(); }, 5s));
    EXPECT_EQ(window.input, headless);
}

// Another client sizes and moves the window in one request. The size event must come first, and
// clientSize must already read 240x130 in both entries.
TEST_F(DisplayContractTest, ASizeIsReportedBeforeTheMoveOfTheSameChangeAndIsAlreadyCurrent) {
    InputRecorder window;
    ASSERT_TRUE(window.create(clientRect(200, 100), kNormalWindow, 0));
    ASSERT_TRUE(showAndWait(window));
    window.layout.clear();
    // As a window manager would: from another client, size and place at once.
    ::Display* other = XOpenDisplay(server.name().c_str());
    ASSERT_TRUE(other);
    XMoveResizeWindow(other, Window(window.handle()), 40, 50, 240, 130);
    // XSync waits until the server has processed the request before the connection closes.
    XSync(other, False);
    XCloseDisplay(other);
    ASSERT_TRUE(loop.runUntil([&] { return window.layout.size() >= 2; }, 3s));
    EXPECT_EQ(window.layout[0], "size 240x130");
    EXPECT_EQ(window.layout[1], "move 240x130");
    EXPECT_EQ(window.backBuffer()->width(), 240);

    // On the headless side only the first entry is checked.
    const std::vector<std::string> headless = resizeOnHeadless();
    ASSERT_FALSE(headless.empty());
    EXPECT_EQ(headless[0], "size 240x130");
}

TEST_F(DisplayContractTest, OnlyTheDamagedRectangleReachesTheScreenThenDamageIsClear) {
    // Runs once with the display's shared-memory setting on and once with it off.
    for (bool shared : {true, false}) {
        display->setUseSharedMemory(shared);
        InputRecorder window;
        tWindowCreateParams params = clientRect(60, 40);
        params.flags |= kBackgroundGiven;
        params.backgroundColor = 0x000000;
        ASSERT_TRUE(window.create(params, kNormalWindow, 0));
        ASSERT_TRUE(showAndWait(window));
        loop.runUntil([] { return false; }, 100ms); // the first exposure is painted
        BackBuffer* buffer = window.backBuffer();
        // The exposure's damage and the fill's damage are both discarded, and only 10,10-20,20 is
        // marked. present may then copy just that square, so pixel 15,15 must read green and 30,30
        // must not.
        buffer->takeDamage();
        buffer->fill({0, 0, 60, 40}, 0xFF00FF00);
        buffer->takeDamage();
        buffer->damage({10, 10, 20, 20});
        window.present();
        // present must consume the damage it copied.
        EXPECT_FALSE(buffer->hasDamage()) << shared;
        // Waits for the server before reading pixels back.
        XSync(x, False);
        const Window w = Window(window.handle());
        EXPECT_EQ(screenPixel(x, w, 15, 15), 0x00FF00u) << shared;
        EXPECT_NE(screenPixel(x, w, 30, 30), 0x00FF00u) << shared;
    }
}

} // namespace
