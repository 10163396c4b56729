#pragma once

#include "gp/src/common/String.h"
#include "uia/src/Geometry.h"
#include "uia/src/WindowCreateParams.h"

#include <cstdint>
#include <memory>

namespace UIA {

class EventTarget;
class NativeWindow;

// What the platform needs to make one window, after placement.
struct tNativeWindowSpec {
    int kind = kNormalWindow;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    bool hasSize = false;
    tSize clientSize;
    bool hasPosition = false;
    tPoint position; // the frame's top-left corner (child windows: the client's)
    // The record gave the client's corner and no frame was known to move it
    // out by: a platform whose frames are drawn by others (an X window
    // manager) should keep the client there.
    bool positionIsClient = false;
    std::uintptr_t parent = 0;
    GP::String title;
    std::uint32_t background = 0; // 0x00RRGGBB
    bool layered = false;
};

// The display server connection: the platform's factory of windows.
//
// The contract of a window backend (X11 in uia_x11, headless in uia):
// - Threads: windows are created, used and destroyed on the UI thread, the
//   thread of the MessageLoop. A backend never calls an EventTarget directly
//   from a platform callback: it posts each event to the UI loop as a message
//   for the window's EventTarget, so events arrive in the order the platform
//   produced them, between other messages, and never re-enter a handler.
// - Events and their records (Events.h): kPaintEvent (tPaintEvent) when the
//   screen lost a part of the window, after the backend marked that rectangle
//   damaged in the back buffer, which still holds the pixels; kSizeEvent
//   (tSize) after a resize, always before the kMoveEvent (tPoint) of the same
//   change; kShowEvent / kHideEvent on map and unmap; kFocusInEvent /
//   kFocusOutEvent for the keyboard focus; kMouseEnterEvent, kMouseMoveEvent,
//   kMouseLeaveEvent, kMouseDownEvent, kMouseUpEvent (tMouseEvent, client
//   coordinates, modifiers include the buttons held); a press that completes a
//   double click (DoubleClickDetector, the same rule on every backend) arrives
//   as kMouseDoubleClickEvent instead of kMouseDownEvent; kMouseWheelEvent;
//   kKeyDownEvent / kKeyUpEvent (tKeyEvent); kCloseEvent (bool* allowClose)
//   for the close box. Press and release come in pairs for each button.
// - After a resize the back buffer has the new size and its pixels are
//   undefined: pointers into the old pixels, its stride and its damaged
//   rectangles are invalid; the window must repaint everything before the
//   next present. clientSize() reports the new size from the moment the
//   kSizeEvent is posted.
// - present() copies only the back buffer's damaged rectangles to the screen
//   and clears them; it never blocks on the user.
// - Destroying a NativeWindow stops its events; those already posted are
//   dropped by the window object (MessageLoop::forgetTarget).
class Display {
public:
    virtual ~Display() = default;

    // Null when the window cannot be made; its events go to `events`.
    virtual std::unique_ptr<NativeWindow> createWindow(const tNativeWindowSpec& spec,
                                                       EventTarget* events) = 0;
    // The part of the screen not taken by panels and docks.
    virtual tRect workArea() = 0;
    // The frame that the system draws around a client area of this style:
    // margins on each side; none when that cannot be known.
    virtual tRect frameMargins(std::uint32_t style, std::uint32_t exStyle) = 0;
    virtual bool isWindow(std::uintptr_t handle) = 0;
    virtual std::uint32_t systemWindowColor() = 0;
    // The screen density the user chose (X11: Xft.dpi of the X resources);
    // 0 when the display does not say.
    virtual double dotsPerInch() { return 0; }
};

// The display that windows are made on; set once by the program or a test.
Display* currentDisplay();
void setCurrentDisplay(Display* display);

} // namespace UIA
