#pragma once

#include "uia/src/Display.h"
#include "uia/src/x11/X11Connection.h"

#include <map>
#include <memory>
#include <string>

namespace UIA {

class MessageLoop;
class X11Window;

// Our windows on an X server. The connection is one of the loop's sources;
// its events are translated into toolkit events and posted to the windows.
class X11Display : public Display {
public:
    // Null when the server cannot be reached, or shows no colours we can
    // draw with (then `whyNot` says so); `name` null means $DISPLAY.
    static std::unique_ptr<X11Display> open(MessageLoop& loop, const char* name = nullptr,
                                            std::string* whyNot = nullptr);
    ~X11Display() override;

    std::unique_ptr<NativeWindow> createWindow(const tNativeWindowSpec& spec,
                                               EventTarget* events) override;
    tRect workArea() override;
    tRect frameMargins(std::uint32_t style, std::uint32_t exStyle) override;
    bool isWindow(std::uintptr_t handle) override;
    std::uint32_t systemWindowColor() override { return 0xF0F0F0; }
    double dotsPerInch() override;

    const X11Connection& connection() const { return connection_; }
    bool offersSharedMemory() const { return sharedMemory_; }
    // For measurements: false makes new windows use XPutImage.
    void setUseSharedMemory(bool use) { useSharedMemory_ = use && sharedMemory_; }
    bool hasWindowManager();

    // Reads and dispatches what the server sent; the loop calls it.
    void processEvents();
    // The connection broke (the server ended, the session logged out): every
    // later request is dropped by Xlib, and the application has been told.
    bool lost() const { return lost_; }
    // The screen's size in pixels: no window needs a back buffer larger than it.
    tSize screenSize() const;

private:
    friend class X11Window;
    X11Display(MessageLoop& loop, ::Display* display, Visual* visual, int depth);
    void forget(Window window) { windows_.erase(window); }
    void translate(XEvent& event);
    static void onConnectionLost(::Display* display, void* self);
    bool hasCompositor();
    // The margins of the frame the window manager would draw for `style`.
    bool askFrameExtents(std::uint32_t style, tRect& frame);

    MessageLoop& loop_;
    X11Connection connection_;
    int sourceId_ = 0;
    // The request number that was next at the last flush of the loop.
    unsigned long flushedBefore_ = 0;
    bool lost_ = false;
    // The true-colour visual our windows use, and its colour map when it is not the default.
    Visual* visual_;
    int depth_;
    Colormap colormap_ = 0;
    bool sharedMemory_ = false;
    bool useSharedMemory_ = false;
    std::map<Window, X11Window*> windows_;
    std::map<std::uint32_t, tRect> frames_; // by style, as the window manager answered
    Atom wmProtocols_;
    Atom wmDeleteWindow_;
    Atom netWmPing_;
};

} // namespace UIA
