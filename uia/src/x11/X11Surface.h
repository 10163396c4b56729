#pragma once

#include "uia/src/BackBuffer.h"
#include "uia/src/x11/X11Connection.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace UIA {

// A window's back buffer and the way it reaches the screen: in shared memory
// with MIT-SHM when the server offers it (no copy through the socket),
// otherwise with XPutImage.
class X11Surface {
public:
    X11Surface(const X11Connection& connection, Visual* visual, int depth, bool allowSharedMemory);
    ~X11Surface();
    X11Surface(const X11Surface&) = delete;
    X11Surface& operator=(const X11Surface&) = delete;

    void resize(int width, int height, std::uint32_t fillArgb);
    BackBuffer& buffer() { return buffer_; }
    bool usesSharedMemory() const { return shared_; }

    // Copies the damaged rectangles to `drawable`.
    void present(Drawable drawable);

private:
    bool createShared(int width, int height);
    void release();

    const X11Connection& connection_;
    Visual* visual_;
    int depth_;
    bool allowShared_;
    bool shared_ = false;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    BackBuffer buffer_;
};

} // namespace UIA
