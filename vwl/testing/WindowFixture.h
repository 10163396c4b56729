#pragma once

#include "uia/src/Application.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/headless/HeadlessDisplay.h"
#include "uia/src/headless/HeadlessTimerBridge.h"
#include "uia/src/headless/HeadlessWindow.h"
#include "vwl/src/widgets/Window.h"
#include "vwl/testing/StyleFixture.h"

#include <chrono>
#include <memory>
#include <stdexcept>

namespace VWL::TestSupport {

// A widget window on the headless backend: an application whose 40 ms timer is
// fired by the test, and a display whose input the test injects. Events travel
// through the message loop as real ones do.
struct WindowFixture {
    UIA::MessageLoop loop;
    UIA::HeadlessDisplay display{loop};
    UIA::HeadlessTimerBridge* timer = nullptr;
    UIA::Application application{loop, UIA::HeadlessTimerBridge::factory(&timer)};
    StandaloneWidgetWindow window;

    // `client` in units; `scale` device pixels per unit (the window's buffer
    // is `client` times `scale`).
    explicit WindowFixture(UIA::tSize client = {628, 336}, double scale = 1) {
        UIA::setCurrentDisplay(&display);
        UIA::tWindowCreateParams params;
        params.flags = UIA::kSizeGiven | UIA::kSizeIsClientSize;
        params.right = client.width;
        params.bottom = client.height;
        params.scale = scale;
        if (!window.create(params, UIA::kFramelessWindow, 0))
            throw std::runtime_error("the headless window was not created");
        window.show();
    }
    ~WindowFixture() {
        window.destroy();
        UIA::setCurrentDisplay(nullptr);
    }

    UIA::HeadlessWindow& native() { return *display.window(window.handle()); }
    std::uintptr_t handle() const { return window.handle(); }

    // Dispatches what is queued, without waiting for more.
    void pump() {
        UIA::tMessage message;
        for (int i = 0; i < 10000 && loop.peekMessage(message); ++i)
            loop.dispatch(message);
    }
    // One period of the system timer (a window tick), then what it queued.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            pump();
            timer->fire();
            pump();
        }
    }
};

} // namespace VWL::TestSupport
