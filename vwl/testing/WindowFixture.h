#pragma once

#include "uia/src/Application.h"
#include "uia/testing/HeadlessSession.h"
#include "vwl/src/widgets/Window.h"
#include "vwl/testing/StyleFixture.h"

#include <memory>
#include <stdexcept>

namespace VWL::TestSupport {

// A widget window on the headless backend: an application whose 40 ms timer is
// fired by the test, and a display whose input the test injects. Events travel
// through the message loop as real ones do.
struct WindowFixture : UIA::HeadlessSession {
    UIA::Application application{loop, timerFactory()};
    StandaloneWidgetWindow window;

    // `client` in units; `scale` device pixels per unit (the window's buffer
    // is `client` times `scale`).
    explicit WindowFixture(UIA::tSize client = {628, 336}, double scale = 1) {
        UIA::tWindowCreateParams params;
        params.flags = UIA::kSizeGiven | UIA::kSizeIsClientSize;
        params.right = client.width;
        params.bottom = client.height;
        params.scale = scale;
        if (!window.create(params, UIA::kFramelessWindow, 0))
            throw std::runtime_error("the headless window was not created");
        window.show();
    }
    ~WindowFixture() { window.destroy(); }

    UIA::HeadlessWindow& native() { return UIA::HeadlessSession::native(window.handle()); }
    std::uintptr_t handle() const { return window.handle(); }
};

} // namespace VWL::TestSupport
