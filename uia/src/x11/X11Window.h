/*
 * Declares X11Window, the X11 implementation of NativeWindow. Its handle is the X window id, and
 * it reports the client size it last received, which it keeps in size_. Painting goes through the
 * X11Surface's back buffer, and the X11 display feeds configure and destroy notifications back
 * through onConfigured and onDestroyedByOthers.
 */
#pragma once

#include "uia/src/Display.h"
#include "uia/src/DoubleClickDetector.h"
#include "uia/src/NativeWindow.h"
#include "uia/src/x11/X11Surface.h"

namespace UIA {

class EventTarget;
class X11Display;

class X11Window : public NativeWindow {
public:
    X11Window(X11Display& display, Window window, const tNativeWindowSpec& spec, Visual* visual,
              int depth, EventTarget* events);
    ~X11Window() override;

    std::uintptr_t handle() const override { return window_; }
    tSize clientSize() const override { return size_; }
    tPoint clientPosition() const override;
    void show() override;
    void hide() override;
    void raise() override;
    void setTitle(const GP::String& title) override;
    BackBuffer& backBuffer() override { return surface_.buffer(); }
    void present() override;

    EventTarget* events() const { return events_; }
    bool isTopLevel() const { return topLevel_; }
    bool usesSharedMemory() const { return surface_.usesSharedMemory(); }
    // A configure event: true when the client size changed.
    bool onConfigured(int width, int height);
    // Another program destroyed the X window: nothing is sent for it any more.
    void onDestroyedByOthers() { gone_ = true; }
    // The spec's background is a 24-bit RGB value, and the alpha byte is forced opaque: 0x336699
    // becomes 0xFF336699.
    std::uint32_t backgroundArgb() const { return 0xFF000000u | spec_.background; }

    DoubleClickDetector doubleClicks;

private:
    X11Display& display_;
    Window window_;
    tNativeWindowSpec spec_;
    EventTarget* events_;
    bool topLevel_;
    // Once set, present() does nothing and the destructor skips XDestroyWindow, because the id no
    // longer names this window.
    bool gone_ = false;
    tSize size_;
    // The surface is built with the display's shared-memory setting and bounded by the screen
    // size.
    X11Surface surface_;
};

} // namespace UIA
