/*
 * Tests of the X11 backend, run against the Xvfb that X11Session starts for each test. They cover
 * where windows are placed, window-manager frames (openbox is started on demand), an overlay click
 * that must not take activation, pointer, keyboard and painting driven by xdotool, error traps,
 * the close box, back-buffer bounds and pixel-format conversion. RecordingWindow logs each event
 * code, plus copies of mouse and key payloads, before handing the event on unchanged. The
 * fixture's helpers read properties and geometry straight from the server over the same connection
 * `x`. `pump` keeps the message loop running so that X events reach the windows while a test waits
 * for a condition.
 */
#include "uia/src/Application.h"
#include "uia/src/ChildWindow.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/StandaloneWindow.h"
#include "uia/src/x11/X11PixelFormat.h"
#include "uia/testing/TestApplication.h"
#include "uia/tests/X11Session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <filesystem>
#include <unistd.h>

using namespace UIA;
using namespace std::chrono_literals;

namespace {

// A captioned window without a sizing border; the back-buffer test adds kStyleSizingBorder so that
// the window can be resized.
constexpr std::uint32_t kDialogStyle =
    kStyleCaption | kStyleSystemMenu | kStyleMinimizeBox | kStyleClipChildren;

// Returns the base handler's answer, so recording changes nothing about how events are handled.
struct RecordingWindow : StandaloneWindow {
    // Every event code, in arrival order, duplicates included.
    std::vector<int> events;
    std::vector<tMouseEvent> mouse;
    std::vector<tKeyEvent> keys;
    bool handleEvent(int code, void* data) override {
        events.push_back(code);
        // Each code from kMouseDownEvent through kMouseWheelEvent is read as a tMouseEvent. A copy
        // is kept because only a pointer arrives.
        if (code >= kMouseDownEvent && code <= kMouseWheelEvent)
            mouse.push_back(*static_cast<tMouseEvent*>(data));
        if (code == kKeyDownEvent)
            keys.push_back(*static_cast<tKeyEvent*>(data));
        return StandaloneWindow::handleEvent(code, data);
    }
    // True once the code has arrived at least once since the window was made. It is never reset,
    // so a test can only wait for a code's first arrival.
    bool saw(int code) const {
        return std::find(events.begin(), events.end(), code) != events.end();
    }
};

class X11WindowTest : public X11Session {
protected:
    // Starts openbox and returns only once it manages windows and the display reports a window
    // manager. The start-up command touches a marker file, and the marker's appearance is the
    // signal that openbox is ready.
    void startWindowManager() {
        ASSERT_TRUE(XServer::installed("openbox"))
            << "openbox is missing (./tarn setup installs it)";
        // openbox runs its start-up command once it manages windows.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "uia-openbox-XXXXXX").string();
        // mkstemp overwrites the XXXXXX in place, so the name is built in the string's own buffer,
        // and marker points into pattern.
        char* marker = pattern.data();
        const int fd = mkstemp(marker);
        ASSERT_GE(fd, 0);
        close(fd);
        // Only a unique name is wanted. The file is removed so that its reappearance can only come
        // from openbox's touch.
        unlink(marker);
        ASSERT_TRUE(
            server.spawn({"openbox", "--sm-disable", "--startup", std::string("touch ") + marker}));
        // openbox is given up to 5 s; the loop keeps running meanwhile so the backend sees the
        // manager's events.
        const bool ready = pump([&] { return access(marker, F_OK) == 0; }, 5s);
        // The marker is removed whether or not openbox started, so no file is left in the temp
        // directory.
        unlink(marker);
        ASSERT_TRUE(ready && display->hasWindowManager()) << "openbox did not start";
    }

    // Tests assert its result, treating false as "done never held within limit". Passing a
    // condition that never holds simply lets events flow for the whole limit.
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 3s) {
        return loop.runUntil(done, limit);
    }

    // Reads up to 16 32-bit items of the property. Xlib hands back format-32 data as an array of
    // long, hence the cast. The result is -1 when the property is absent, of another type, or has
    // no item at index, which is why the waits below test for >= 0.
    long cardinal(Window window, const char* name, int index, Atom type = XA_CARDINAL) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 16, False, type, &actual,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (int(count) > index)
                value = reinterpret_cast<long*>(data)[index];
            XFree(data);
        }
        return value;
    }
    // The window manager's idea of the active window, read from the root.
    Window activeWindow() {
        return Window(cardinal(DefaultRootWindow(x), "_NET_ACTIVE_WINDOW", 0, XA_WINDOW));
    }
    // The position is relative to the parent. Under openbox that parent is its frame, so only the
    // width and height say something about the client. Example: (30, 40) with 627 x 335 gives {30,
    // 40, 657, 375}.
    tRect geometry(Window window) {
        Window root;
        int gx, gy;
        unsigned width, height, border, depth;
        XGetGeometry(x, window, &root, &gx, &gy, &width, &height, &border, &depth);
        return {gx, gy, gx + int(width), gy + int(height)};
    }
    // The size is the client's unless a test clears kSizeIsClientSize. Example: at(-500, -500,
    // 627, 335) gives left -500, top -500, right 127, bottom -165.
    tWindowCreateParams at(int left, int top, int width, int height) {
        tWindowCreateParams params;
        params.flags = kSizeGiven | kSizeIsClientSize | kPositionGiven;
        params.left = left;
        params.top = top;
        params.right = left + width;
        params.bottom = top + height;
        return params;
    }
    // Waits, up to pump's default 3 s, for the window's kShowEvent.
    bool showAndWait(RecordingWindow& window) {
        window.show();
        return pump([&] { return window.saw(kShowEvent); });
    }
};

TEST_F(X11WindowTest, TopLevelIsClampedIntoTheWorkAreaChildKeepsItsPositionSizeIsExact) {
    // In _NET_WORKAREA order this is x 30, y 40, width 900, height 600.
    long workArea[4] = {30, 40, 900, 600};
    XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_WORKAREA", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(workArea), 4);
    // The property must be on the server before the windows below are created and placed.
    XSync(x, False);

    RecordingWindow top;
    ASSERT_TRUE(top.create(at(-500, -500, 627, 335), kNormalWindow, kDialogStyle));
    ASSERT_TRUE(showAndWait(top));
    // There is no window manager here, so the placement is the backend's own: the corner at -500,
    // -500 is moved to the work area's corner (30, 40), and the size is kept exactly.
    EXPECT_EQ(geometry(top.handle()), (tRect{30, 40, 657, 375}));
    EXPECT_EQ(top.clientSize().width, 627);
    EXPECT_EQ(top.clientSize().height, 335);

    tWindowCreateParams params = at(-500, -500, 50, 50);
    params.flags |= kParentGiven;
    params.parent = top.handle();
    ChildWindow child;
    ASSERT_TRUE(child.create(params, kChildWindow, 0));
    // A child window is placed as asked, even outside its parent.
    EXPECT_EQ(geometry(child.handle()), (tRect{-500, -500, -450, -450}));
    EXPECT_EQ(child.native()->clientPosition().x, -500);

    RecordingWindow far;
    ASSERT_TRUE(far.create(at(5000, 5000, 10, 10), kNormalWindow, kDialogStyle));
    // The far window's corner is moved to the work area's far edges: 30 + 900 = 930 and 40 + 600 =
    // 640.
    EXPECT_EQ(geometry(far.handle()).left, 930);
    EXPECT_EQ(geometry(far.handle()).top, 640);
}

TEST_F(X11WindowTest, FramelessWindowHasNoDecorationsAndClientSizesSurviveTheWindowManager) {
    startWindowManager();
    RecordingWindow framed, frameless;
    ASSERT_TRUE(framed.create(at(100, 100, 627, 335), kNormalWindow, kDialogStyle));
    ASSERT_TRUE(frameless.create(at(100, 500, 627, 335), kFramelessWindow, kDialogStyle));
    ASSERT_TRUE(showAndWait(framed));
    ASSERT_TRUE(showAndWait(frameless));
    // The window manager states the frame it drew around each client.
    ASSERT_TRUE(pump([&] {
        // _NET_FRAME_EXTENTS holds left, right, top and bottom. The wait ends once openbox has set
        // it on both windows.
        return cardinal(framed.handle(), "_NET_FRAME_EXTENTS", 0) >= 0 &&
               cardinal(frameless.handle(), "_NET_FRAME_EXTENTS", 0) >= 0;
    }));
    // Index 2 is the top extent, where the title bar lies.
    EXPECT_GT(cardinal(framed.handle(), "_NET_FRAME_EXTENTS", 2), 0); // a title bar
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(cardinal(frameless.handle(), "_NET_FRAME_EXTENTS", side), 0) << side;
    for (RecordingWindow* window : {&framed, &frameless}) {
        // Under openbox, geometry gives the client's own size inside the frame, which must still
        // be exactly what was asked.
        EXPECT_EQ(geometry(window->handle()).width(), 627);
        EXPECT_EQ(geometry(window->handle()).height(), 335);
    }
}

TEST_F(X11WindowTest, OuterSizeAndClientPositionAllowForTheWindowManagersFrame) {
    startWindowManager();
    RecordingWindow outer, client;
    tWindowCreateParams params = at(100, 100, 627, 335);
    // With the client-size flag cleared, 627 x 335 is the outer size, frame included.
    params.flags &= ~unsigned(kSizeIsClientSize);
    ASSERT_TRUE(outer.create(params, kNormalWindow, kDialogStyle));
    params = at(300, 500, 200, 100);
    // Here (300, 500) is the client area's corner, not the frame's.
    params.flags |= kPositionIsClientPosition;
    ASSERT_TRUE(client.create(params, kNormalWindow, kDialogStyle));
    ASSERT_TRUE(showAndWait(outer));
    ASSERT_TRUE(showAndWait(client));
    ASSERT_TRUE(pump([&] { return cardinal(outer.handle(), "_NET_FRAME_EXTENTS", 0) >= 0; }));
    const int left = int(cardinal(outer.handle(), "_NET_FRAME_EXTENTS", 0));
    const int right = int(cardinal(outer.handle(), "_NET_FRAME_EXTENTS", 1));
    const int top = int(cardinal(outer.handle(), "_NET_FRAME_EXTENTS", 2));
    const int bottom = int(cardinal(outer.handle(), "_NET_FRAME_EXTENTS", 3));
    // Without a nonzero top extent, the frame checks below would pass trivially.
    ASSERT_GT(top, 0) << "no title bar to allow for";

    // The frame, not the client, is 627 x 335 and has its corner at (100, 100).
    EXPECT_EQ(outer.clientSize().width + left + right, 627);
    // E.g. with 1-pixel sides and bottom and a 20-pixel title bar, the client is 625 x 314.
    EXPECT_EQ(outer.clientSize().height + top + bottom, 335);
    EXPECT_EQ(geometry(outer.handle()).width() + left + right, 627);
    // The window manager may move the window after mapping it, so the position is waited for
    // rather than read once.
    ASSERT_TRUE(pump([&] { return outer.native()->clientPosition().y == 100 + top; }));
    EXPECT_EQ(outer.native()->clientPosition().x, 100 + left);

    // With kPositionIsClientPosition, the frame is placed so that the client area lands exactly at
    // (300, 500).
    ASSERT_TRUE(pump([&] { return client.native()->clientPosition().y == 500; }));
    EXPECT_EQ(client.native()->clientPosition().x, 300);
    EXPECT_EQ(client.clientSize().width, 200);
}

TEST_F(X11WindowTest, ClickingAnOverlayLeavesTheActiveWindowActive) {
    ASSERT_TRUE(XServer::installed("xdotool")) << "xdotool is missing (./tarn setup installs it)";
    startWindowManager();
    RecordingWindow main, other, overlay;
    ASSERT_TRUE(main.create(at(50, 50, 300, 200), kNormalWindow, kDialogStyle));
    ASSERT_TRUE(other.create(at(50, 450, 300, 200), kNormalWindow, kDialogStyle));
    ASSERT_TRUE(overlay.create(at(700, 300, 200, 150), kOverlayWindow, 0));
    // main is shown last and raised, so it should be the one active before the overlay appears.
    ASSERT_TRUE(showAndWait(other));
    ASSERT_TRUE(showAndWait(main));
    main.raise();
    ASSERT_TRUE(pump([&] { return activeWindow() == main.handle(); }))
        << "main never became active";
    ASSERT_TRUE(showAndWait(overlay));
    EXPECT_EQ(activeWindow(), main.handle()); // showing it took nothing either

    // (800, 375) lies inside the overlay, which spans 700..900 by 300..450.
    ASSERT_EQ(server.run({"xdotool", "mousemove", "--sync", "800", "375", "click", "1"}), 0);
    ASSERT_TRUE(pump([&] { return overlay.saw(kMouseUpEvent); })) << "the click never arrived";
    // A condition that never holds: this gives the window manager 200 ms to change the activation,
    // if it is going to.
    pump([] { return false; }, 200ms);
    EXPECT_EQ(activeWindow(), main.handle());
    EXPECT_FALSE(overlay.saw(kFocusInEvent));

    // The same click on an ordinary window activates it: the check above can fail.
    ASSERT_EQ(server.run({"xdotool", "mousemove", "--sync", "200", "550", "click", "1"}), 0);
    EXPECT_TRUE(pump([&] { return activeWindow() == other.handle(); }));
}

TEST_F(X11WindowTest, PointerKeyboardAndPaintingReachTheWindow) {
    ASSERT_TRUE(XServer::installed("xdotool")) << "xdotool is missing (./tarn setup installs it)";
    RecordingWindow window;
    tWindowCreateParams params = at(0, 0, 200, 100);
    params.flags |= kBackgroundGiven;
    // The colour the window shows where nothing has been painted; it is checked at (50, 50) below.
    params.backgroundColor = 0x336699;
    ASSERT_TRUE(window.create(params, kNormalWindow, kDialogStyle));
    ASSERT_TRUE(showAndWait(window));
    window.raise();

    // Two clicks 50 ms apart should make a double click. The typed "a" comes last, so once a key
    // arrives the mouse events have arrived too.
    ASSERT_EQ(server.run({"xdotool", "mousemove", "--sync", "20", "30", "click", "--repeat", "2",
                          "--delay", "50", "1", "type", "a"}),
              0);
    ASSERT_TRUE(pump([&] { return !window.keys.empty(); }));
    EXPECT_TRUE(window.saw(kMouseEnterEvent));
    EXPECT_TRUE(window.saw(kMouseDownEvent));
    EXPECT_TRUE(window.saw(kMouseDoubleClickEvent));
    // The last mouse event recorded. The window sits at (0, 0) with no window manager, so screen
    // point (20, 30) is also the client point.
    const tMouseEvent& press = window.mouse[window.mouse.size() - 1];
    EXPECT_EQ(press.position.x, 20);
    EXPECT_EQ(press.position.y, 30);
    EXPECT_EQ(window.keys[0].text, u"a");

    // What the back buffer holds reaches the screen, with or without shared
    // memory, for a few pixels (sent in the request) and for many.
    for (bool shared : {true, false}) {
        display->setUseSharedMemory(shared);
        RecordingWindow painted;
        ASSERT_TRUE(painted.create(params, kNormalWindow, kDialogStyle));
        ASSERT_TRUE(showAndWait(painted));
        // The first fill covers 10 x 10 pixels and the second 90 x 80, so both the small and the
        // large transfer paths are exercised. Each fill is invalidated and presented before the
        // server is read back.
        painted.backBuffer()->fill({10, 10, 20, 20}, 0xFFAA5500);
        painted.invalidate({10, 10, 20, 20});
        painted.present();
        painted.backBuffer()->fill({100, 10, 190, 90}, 0xFF00AA55);
        painted.invalidate({100, 10, 190, 90});
        painted.present();
        XImage* image = XGetImage(x, painted.handle(), 0, 0, 200, 100, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        // Only the low 24 bits are compared, because the fill's top byte is alpha.
        EXPECT_EQ(XGetPixel(image, 15, 15) & 0xFFFFFF, 0xAA5500u) << shared;
        EXPECT_EQ(XGetPixel(image, 150, 50) & 0xFFFFFF, 0x00AA55u) << shared;
        EXPECT_EQ(XGetPixel(image, 50, 50) & 0xFFFFFF, 0x336699u) << shared;
        XDestroyImage(image);
    }
}

// XSetErrorHandler takes a plain function pointer, so the handler can reach the count only through
// a global, not a capture.
int gEarlierErrors = 0;

// A trap takes the errors of its own requests only: one of an earlier request,
// still in flight when the trap begins, goes to the handler of its time.
TEST_F(X11WindowTest, ATrapTakesOnlyTheErrorsOfItsOwnRequests) {
    // A lambda without captures converts to the function pointer that XSetErrorHandler expects.
    const XErrorHandler previous = XSetErrorHandler([](::Display*, XErrorEvent*) {
        ++gEarlierErrors;
        return 0;
    });
    const Window missing = 0x1fffffe;
    // This map request is sent before any trap begins. The expectations count one error from it.
    XMapWindow(x, missing);
    // The trap's own XNoOp raises no error, so it reports success, while the earlier map error
    // goes to the handler installed above.
    EXPECT_TRUE(display->connection().trapped([&] { XNoOp(x); }));
    EXPECT_EQ(gEarlierErrors, 1);
    // The same failing map inside a trap is taken by the trap: the result is false, and the
    // handler's count stays at 1.
    EXPECT_FALSE(display->connection().trapped([&] { XMapWindow(x, missing); }));
    EXPECT_EQ(gEarlierErrors, 1);
    // Restores the previous handler, so later tests' errors do not reach this counter.
    XSetErrorHandler(previous);
}

TEST_F(X11WindowTest, CloseBoxAsksTheApplicationAndStaysOpenWhenRefused) {
    AnsweringApplication application(loop);
    RecordingWindow window;
    ASSERT_TRUE(window.create(at(10, 10, 100, 100), kNormalWindow, kDialogStyle));
    application.setMainWindow(&window);
    ASSERT_TRUE(showAndWait(window));
    const Window handle = window.handle();

    // What a window manager sends when the close box is clicked, from another client.
    ::Display* manager = XOpenDisplay(server.name().c_str());
    ASSERT_NE(manager, nullptr);
    auto clickCloseBox = [&] {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = handle;
        event.xclient.message_type = XInternAtom(manager, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(manager, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With no event mask, the event goes to the client that created the window, that is, to
        // the backend.
        XSendEvent(manager, handle, False, NoEventMask, &event);
        // The manager's connection is never read from, so its request must be flushed explicitly.
        XFlush(manager);
    };

    application.allowQuit = false;
    clickCloseBox();
    // The application was asked once and refused, so the window and its server window must
    // survive.
    ASSERT_TRUE(pump([&] { return application.questions == 1; }));
    EXPECT_TRUE(window.isCreated());
    EXPECT_TRUE(display->isWindow(handle));
    EXPECT_FALSE(application.quitFlag());

    application.allowQuit = true;
    clickCloseBox();
    // Runs until the application quits, which it may now do after answering the second question.
    loop.run(application);
    EXPECT_EQ(application.questions, 2);
    EXPECT_FALSE(display->isWindow(handle));
    XCloseDisplay(manager);
}

// A window as large as a resize can ask for keeps a back buffer no larger
// than the screen, and a window that shrinks gives the memory back.
TEST_F(X11WindowTest, BackBufferIsBoundedByTheScreenAndShrinksWithTheWindow) {
    display->setUseSharedMemory(false);
    RecordingWindow window;
    ASSERT_TRUE(
        window.create(at(0, 0, 200, 100), kNormalWindow, kDialogStyle | kStyleSizingBorder));
    ASSERT_TRUE(showAndWait(window));
    const tSize screen = display->screenSize();

    // 16000 x 16000 is far larger than the screen.
    XResizeWindow(x, window.handle(), 16000, 16000);
    XSync(x, False);
    ASSERT_TRUE(pump([&] { return window.clientSize().width == 16000; }));
    const BackBuffer& large = *window.backBuffer();
    EXPECT_EQ(large.width(), screen.width);
    EXPECT_EQ(large.height(), screen.height);
    // At most 4 bytes per screen pixel, however large the window grows.
    EXPECT_LE(large.ownBytes(), std::size_t(screen.width) * screen.height * 4);

    XResizeWindow(x, window.handle(), 100, 50);
    XSync(x, False);
    ASSERT_TRUE(pump([&] { return window.clientSize().width == 100; }));
    EXPECT_EQ(window.backBuffer()->width(), 100);
    // Exactly 100 x 50 x 4 = 20000 bytes once the window shrinks.
    EXPECT_EQ(window.backBuffer()->ownBytes(), std::size_t(100) * 50 * 4);
}

// Channel masks, bits per pixel, an ARGB input and the pixel expected from it.
struct tFormatCase {
    unsigned long red, green, blue;
    int bitsPerPixel;
    std::uint32_t argb;
    std::uint32_t pixel;
};

TEST(X11PixelFormatTest, ChannelsLandInTheVisualsBitsWithWhiteStayingWhite) {
    const tFormatCase cases[] = {
        {0xF800, 0x7E0, 0x1F, 16, 0xFFFFFFFF, 0xFFFF}, // 5-6-5
        {0xF800, 0x7E0, 0x1F, 16, 0xFF80FF00, 0x8400 | 0x7E0},
        {0xF800, 0x7E0, 0x1F, 16, 0xFF0000FF, 0x1F},
        {0x3FF00000, 0xFFC00, 0x3FF, 32, 0xFFFFFFFF, 0x3FFFFFFF}, // 10-10-10
        {0x3FF00000, 0xFFC00, 0x3FF, 32, 0xFF800000, 0x20200000},
        {0x3FF, 0xFFC00, 0x3FF00000, 32, 0xFF0000FF, 0x3FF00000}, // blue high
        {0xFF0000, 0xFF00, 0xFF, 32, 0xFF123456, 0x123456},
    };
    for (const tFormatCase& c : cases) {
        // The last argument selects the server's byte order. In the convert test, false writes the
        // low byte first and true the high byte first. Example of widening: red 0x80 becomes the
        // 10-bit 0x202, and 0x202 << 20 gives 0x20200000. The high bits are repeated into the low
        // ones, which is how 0xFF becomes 0x3FF and white stays white.
        const X11PixelFormat format(c.red, c.green, c.blue, c.bitsPerPixel, false);
        EXPECT_EQ(format.pixel(c.argb), c.pixel) << std::hex << c.argb << " " << c.red;
    }
    EXPECT_TRUE(X11PixelFormat(0xFF0000, 0xFF00, 0xFF, 32, false).isBackBufferFormat());
    // Only 8-8-8 in 32 bits with false as the last argument is a back-buffer format; the
    // byte-swapped 8-8-8 and the 5-6-5 formats are not.
    EXPECT_FALSE(X11PixelFormat(0xFF0000, 0xFF00, 0xFF, 32, true).isBackBufferFormat());
    EXPECT_FALSE(X11PixelFormat(0xF800, 0x7E0, 0x1F, 16, false).isBackBufferFormat());
}

TEST(X11PixelFormatTest, ConvertsOnlyTheRectangleInTheServersByteOrder) {
    const std::uint32_t source[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    std::uint8_t little[8] = {}, big[8] = {};
    // The rectangle {1, 0, 3, 1} covers pixels 1 and 2 of the single row. Green becomes 0x07E0 and
    // blue 0x001F; bytes 0, 1, 6 and 7 must stay zero.
    X11PixelFormat(0xF800, 0x7E0, 0x1F, 16, false).convert(source, 4, little, 8, {1, 0, 3, 1});
    X11PixelFormat(0xF800, 0x7E0, 0x1F, 16, true).convert(source, 4, big, 8, {1, 0, 3, 1});
    EXPECT_EQ((std::vector<std::uint8_t>(little, little + 8)),
              (std::vector<std::uint8_t>{0, 0, 0xE0, 0x07, 0x1F, 0x00, 0, 0}));
    EXPECT_EQ((std::vector<std::uint8_t>(big, big + 8)),
              (std::vector<std::uint8_t>{0, 0, 0x07, 0xE0, 0x00, 0x1F, 0, 0}));
}

} // namespace
