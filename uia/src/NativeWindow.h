#pragma once

#include "gp/src/common/String.h"
#include "uia/src/BackBuffer.h"
#include "uia/src/Geometry.h"

#include <cstdint>

namespace UIA {

// The platform's half of one window. Its events reach the window object
// through the message loop.
class NativeWindow {
public:
    virtual ~NativeWindow() = default;

    virtual std::uintptr_t handle() const = 0;
    virtual tSize clientSize() const = 0;
    // The client area's top-left corner, relative to the parent for child windows.
    virtual tPoint clientPosition() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Brings the window to the front and gives it the focus, restoring it when
    // it is minimised or hidden.
    virtual void raise() = 0;
    virtual void setTitle(const GP::String& title) = 0;

    virtual BackBuffer& backBuffer() = 0;
    // Copies the damaged rectangles of the back buffer to the screen.
    virtual void present() = 0;
};

} // namespace UIA
