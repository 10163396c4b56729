#include "uia/src/x11/X11Surface.h"

#include <algorithm>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace UIA {

X11Surface::X11Surface(const X11Connection& connection, Visual* visual, int depth,
                       bool allowSharedMemory, tSize bound)
    : connection_(connection), visual_(visual), depth_(depth), allowShared_(allowSharedMemory),
      bound_(bound) {}

X11Surface::~X11Surface() {
    release();
    if (gc_)
        XFreeGC(connection_.get(), gc_);
}

void X11Surface::release() {
    if (!image_)
        return;
    if (shared_) {
        XShmDetach(connection_.get(), &segment_);
        XSync(connection_.get(), False);
        XDestroyImage(image_);
        shmdt(segment_.shmaddr);
        segment_ = {};
    } else {
        image_->data = nullptr; // the back buffer or converted_ owns the pixels
        XDestroyImage(image_);
    }
    image_ = nullptr;
    shared_ = false;
}

void X11Surface::takeFormat() {
    format_ = X11PixelFormat(visual_->red_mask, visual_->green_mask, visual_->blue_mask,
                             image_->bits_per_pixel, image_->byte_order == MSBFirst);
}

bool X11Surface::createShared(int width, int height) {
    ::Display* display = connection_.get();
    image_ = XShmCreateImage(display, visual_, depth_, ZPixmap, nullptr, &segment_, width, height);
    if (!image_)
        return false;
    takeFormat();
    segment_.shmid =
        shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    // A server on another machine accepts the extension but cannot attach.
    const bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1) &&
                          connection_.trapped([&] { XShmAttach(display, &segment_); });
    // Marked for removal now, so the segment goes away with the last user even after a crash.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (segment_.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(segment_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        segment_ = {};
        return false;
    }
    shared_ = true;
    if (format_.isBackBufferFormat())
        buffer_.resize(width, height, reinterpret_cast<std::uint32_t*>(image_->data),
                       image_->bytes_per_line / 4);
    else
        buffer_.resize(width, height);
    return true;
}

void X11Surface::createPlain(int width, int height) {
    // Made without pixels first: Xlib knows the server's bits per pixel for the depth.
    image_ =
        XCreateImage(connection_.get(), visual_, depth_, ZPixmap, 0, nullptr, width, height, 32, 0);
    takeFormat();
    buffer_.resize(width, height);
    if (format_.isBackBufferFormat() && image_->bytes_per_line == buffer_.stride() * 4) {
        image_->data = reinterpret_cast<char*>(buffer_.pixels());
        std::vector<std::uint8_t>().swap(converted_);
    } else {
        std::vector<std::uint8_t>(std::size_t(image_->bytes_per_line) * height).swap(converted_);
        image_->data = reinterpret_cast<char*>(converted_.data());
    }
}

void X11Surface::resize(int width, int height, std::uint32_t fillArgb) {
    release();
    // Beyond the screen nothing can be seen at once; those parts show the
    // window's background.
    width = std::clamp(width, 1, std::max(bound_.width, 1));
    height = std::clamp(height, 1, std::max(bound_.height, 1));
    if (!(allowShared_ && createShared(width, height))) {
        allowShared_ = false;
        createPlain(width, height);
    }
    buffer_.fill({0, 0, width, height}, fillArgb);
}

void X11Surface::present(Drawable drawable) {
    if (!image_ || !buffer_.hasDamage())
        return;
    ::Display* display = connection_.get();
    if (!gc_)
        gc_ = XCreateGC(display, drawable, 0, nullptr);
    const bool convert =
        !format_.isBackBufferFormat() || image_->data != reinterpret_cast<char*>(buffer_.pixels());
    const std::vector<tRect> damage = buffer_.takeDamage();
    // Shared memory is read by the server later, so it costs a round trip
    // before the toolkit may paint again. A few pixels, such as a turning
    // wheel's, go cheaper in the request itself, which Xlib copies at once.
    std::int64_t area = 0;
    for (const tRect& r : damage)
        area += std::int64_t(r.width()) * r.height();
    const bool viaSharedMemory = shared_ && area > kMostPixelsInRequest;
    for (const tRect& r : damage) {
        if (convert)
            format_.convert(buffer_.pixels(), buffer_.stride(),
                            reinterpret_cast<std::uint8_t*>(image_->data), image_->bytes_per_line,
                            r);
        if (viaSharedMemory)
            XShmPutImage(display, drawable, gc_, image_, r.left, r.top, r.left, r.top,
                         unsigned(r.width()), unsigned(r.height()), False);
        else
            XPutImage(display, drawable, gc_, image_, r.left, r.top, r.left, r.top,
                      unsigned(r.width()), unsigned(r.height()));
    }
    if (viaSharedMemory)
        XSync(display, False);
    else
        XFlush(display);
}

} // namespace UIA
