#include "uia/src/x11/X11Surface.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace UIA {

X11Surface::X11Surface(const X11Connection& connection, Visual* visual, int depth,
                       bool allowSharedMemory)
    : connection_(connection), visual_(visual), depth_(depth), allowShared_(allowSharedMemory) {}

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
        image_->data = nullptr; // the back buffer owns the pixels
        XDestroyImage(image_);
    }
    image_ = nullptr;
    shared_ = false;
}

bool X11Surface::createShared(int width, int height) {
    ::Display* display = connection_.get();
    image_ = XShmCreateImage(display, visual_, depth_, ZPixmap, nullptr, &segment_, width, height);
    if (!image_)
        return false;
    if (image_->bits_per_pixel != 32) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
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
    buffer_.resize(width, height, reinterpret_cast<std::uint32_t*>(image_->data),
                   image_->bytes_per_line / 4);
    return true;
}

void X11Surface::resize(int width, int height, std::uint32_t fillArgb) {
    release();
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    if (!(allowShared_ && createShared(width, height))) {
        allowShared_ = false;
        buffer_.resize(width, height);
        image_ = XCreateImage(connection_.get(), visual_, depth_, ZPixmap, 0,
                              reinterpret_cast<char*>(buffer_.pixels()), width, height, 32,
                              buffer_.stride() * 4);
    }
    buffer_.fill({0, 0, width, height}, fillArgb);
}

void X11Surface::present(Drawable drawable) {
    if (!image_ || !buffer_.hasDamage())
        return;
    ::Display* display = connection_.get();
    if (!gc_)
        gc_ = XCreateGC(display, drawable, 0, nullptr);
    for (const tRect& r : buffer_.takeDamage()) {
        if (shared_)
            XShmPutImage(display, drawable, gc_, image_, r.left, r.top, r.left, r.top,
                         unsigned(r.width()), unsigned(r.height()), False);
        else
            XPutImage(display, drawable, gc_, image_, r.left, r.top, r.left, r.top,
                      unsigned(r.width()), unsigned(r.height()));
    }
    // The server reads shared memory later; the toolkit may paint only after it has.
    if (shared_)
        XSync(display, False);
    else
        XFlush(display);
}

} // namespace UIA
