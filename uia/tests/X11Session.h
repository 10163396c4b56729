#pragma once

// clang-format off
// GoogleTest first: Xlib defines macros (None, Bool) that its templates use as names.
#include <gtest/gtest.h>
// clang-format on

#include "tests/support/Watchdog.h"
#include "tests/support/XServer.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/x11/X11Display.h"

#include <chrono>
#include <memory>

// The X11 backend on an Xvfb of the test's own, as the current display, with
// a watchdog; skipped where Xvfb is not installed.
class X11Session : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XServer::xvfbInstalled())
            GTEST_SKIP() << "Xvfb is not installed (./tarn setup installs it); X11 tests skipped";
        ASSERT_TRUE(server.start()) << "Xvfb did not start";
        display = UIA::X11Display::open(loop, server.name().c_str());
        ASSERT_TRUE(display) << "cannot connect to " << server.name();
        UIA::setCurrentDisplay(display.get());
        x = display->connection().get();
    }
    void TearDown() override { UIA::setCurrentDisplay(nullptr); }

    Watchdog watchdog{std::chrono::seconds(30)};
    XServer server;
    UIA::MessageLoop loop;
    std::unique_ptr<UIA::X11Display> display;
    ::Display* x = nullptr;
};
