// clang-format off
// GoogleTest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>
// clang-format on

#include "tests/support/Watchdog.h"
#include "tests/support/XServer.h"
#include "uia/src/Application.h"
#include "uia/src/MessageLoop.h"
#include "uia/testing/HeadlessTimerBridge.h"
#include "vwl/src/widgets/Bar.h"
#include "vwl/src/widgets/Button.h"
#include "vwl/src/widgets/Window.h"
#include "vwl/testing/StyleFixture.h"
// clang-format off
// Xlib last: its macros (None) would rename the toolkit's names.
#include "uia/src/x11/X11Display.h"
#include <X11/Xutil.h>
// clang-format on

using namespace std::chrono_literals;

namespace VWL {
namespace {

// A widget window on a real X server, clicked with xdotool.
TEST(X11WidgetWindow, AButtonIsPaintedHighlightedAndClickedOnARealServer) {
    // Skips instead of failing when the tools the test needs are not on the machine.
    if (!XServer::xvfbInstalled() || !XServer::installed("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed (./tarn setup installs them)";
    // Held for the whole test with a 20-second limit.
    Watchdog watchdog{20s};
    XServer server;
    ASSERT_TRUE(server.start()) << "Xvfb did not start";
    UIA::MessageLoop loop;
    auto display = UIA::X11Display::open(loop, server.name().c_str());
    ASSERT_TRUE(display);
    // The display is made current before the Application and the window exist, and is cleared only
    // after the window's scope has closed.
    UIA::setCurrentDisplay(display.get());
    UIA::Application application(loop, UIA::HeadlessTimerBridge::factory());
    {
        StandaloneWidgetWindow window;
        window.setStyleSet(TestSupport::compileStyles(
            "Bar { margin: 20; background-color: #336699; } "
            "Button { width: 80; height: 30; background-color: #AA5500; } "
            "Button:over { background-color: #00AA55; }"));
        auto root = std::make_shared<Bar>();
        auto button = std::make_shared<Button>();
        window.setRootWidget(root);
        root->setLayout(Bar::TopToBottom);
        root->addChild(button, u"ok");
        button->setText(u"", "ok");
        int clicks = 0;
        button->clicked.connect([&](tSignalData*) { ++clicks; });

        UIA::tWindowCreateParams params;
        // right and bottom give the size; with kSizeIsClientSize it is a 200x100 client area.
        params.flags = UIA::kSizeGiven | UIA::kSizeIsClientSize | UIA::kPositionGiven;
        params.right = 200;
        params.bottom = 100;
        ASSERT_TRUE(window.create(params, UIA::kFramelessWindow, 0));
        window.show();
        ::Display* x = display->connection().get();
        // Reads one pixel of the window and keeps its low 24 bits as RGB; gives 0 when XGetImage
        // returns no image.
        auto pixel = [&](int px, int py) {
            XImage* image = XGetImage(x, window.handle(), px, py, 1, 1, AllPlanes, ZPixmap);
            const unsigned long value = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
            if (image)
                XDestroyImage(image);
            return value;
        };
        // With the bar's 20-pixel margin the 80x30 button covers 20..100 by 20..50, so 40,30 lies
        // inside it and 10,10 lies in the bar's own background.
        ASSERT_TRUE(loop.runUntil([&] { return pixel(40, 30) == 0xAA5500; }, 3s))
            << window.describeTree();
        EXPECT_EQ(pixel(10, 10), 0x336699u);

        // 60,35 is inside the button; --sync returns once the pointer has moved, then the loop
        // waits for the :over colour.
        ASSERT_EQ(server.run({"xdotool", "mousemove", "--sync", "60", "35"}), 0);
        EXPECT_TRUE(loop.runUntil([&] { return pixel(40, 30) == 0x00AA55; }, 3s))
            << window.describeTree();
        // Button 1 is the left button; the loop runs until the clicked signal has been counted.
        ASSERT_EQ(server.run({"xdotool", "click", "1"}), 0);
        EXPECT_TRUE(loop.runUntil([&] { return clicks == 1; }, 3s));
        window.destroy();
    }
    UIA::setCurrentDisplay(nullptr);
}

} // namespace
} // namespace VWL
