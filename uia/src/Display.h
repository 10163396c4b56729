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
};

// The display that windows are made on; set once by the program or a test.
Display* currentDisplay();
void setCurrentDisplay(Display* display);

} // namespace UIA
