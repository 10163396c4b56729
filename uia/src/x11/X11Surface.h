#pragma once

#include "uia/src/BackBuffer.h"
#include "uia/src/x11/X11Connection.h"
#include "uia/src/x11/X11PixelFormat.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <vector>

namespace UIA {

// A window's back buffer and the way it reaches the screen: in shared memory
// with MIT-SHM when the server offers it (no copy through the socket),
// otherwise with XPutImage. On a 32-bit visual the image is the back buffer
// itself; on any other the damaged pixels are converted into the image first.
class X11Surface {
public:
    // Up to this many damaged pixels travel in the request, not through shared memory.
    static constexpr std::int64_t kMostPixelsInRequest = 64 * 64;

    // No back buffer grows beyond `bound`: the screen shows no more.
    X11Surface(const X11Connection& connection, Visual* visual, int depth, bool allowSharedMemory,
               tSize bound);
    ~X11Surface();
    X11Surface(const X11Surface&) = delete;
    X11Surface& operator=(const X11Surface&) = delete;

    void resize(int width, int height, std::uint32_t fillArgb);
    BackBuffer& buffer() { return buffer_; }
    bool usesSharedMemory() const { return shared_; }
    const X11PixelFormat& format() const { return format_; }

    // Copies the damaged rectangles to `drawable`.
    void present(Drawable drawable);

private:
    bool createShared(int width, int height);
    void createPlain(int width, int height);
    void takeFormat();
    void release();

    const X11Connection& connection_;
    Visual* visual_;
    int depth_;
    bool allowShared_;
    tSize bound_;
    bool shared_ = false;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    X11PixelFormat format_;
    BackBuffer buffer_;
    // The image's pixels when they are not the back buffer's and not shared.
    std::vector<std::uint8_t> converted_;
};

} // namespace UIA
