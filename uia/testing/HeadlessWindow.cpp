/*
 * Keeps a window entirely in memory. The constructor derives the client size and on-screen
 * position from the spec and the display's frame margins. resizeClient remakes the screen buffer,
 * keeping the part both sizes share. present copies only the back buffer's damaged rectangles onto
 * the screen and logs each one for tests. The destructor calls the display's forget with this
 * window's handle.
 */
#include "uia/testing/HeadlessWindow.h"

#include "uia/testing/HeadlessDisplay.h"

#include <algorithm>

namespace UIA {

HeadlessWindow::HeadlessWindow(HeadlessDisplay& display, std::uintptr_t handle,
                               const tNativeWindowSpec& spec, EventTarget* events)
    : display_(display), handle_(handle), spec_(spec), events_(events) {
    // Without a size the system's default, as a window manager would choose.
    size_ = spec.hasSize ? spec.clientSize : tSize{640, 480};
    // Frameless windows are client area throughout; child windows have no frame of the system's.
    const bool framed =
        (spec.kind == kNormalWindow || spec.kind == kOverlayWindow) && !(spec.style & kStyleChild);
    // Only framed windows are offset. With margins of left 1 and top 24 and a spec position of
    // 100,100, the client lands at 101,124. Unframed windows get an empty rect, so their position
    // is the spec's as given.
    const tRect frame = framed ? display.frameMargins(spec.style, spec.exStyle) : tRect{};
    position_ = spec.hasPosition ? tPoint{spec.position.x + frame.left, spec.position.y + frame.top}
                                 : tPoint{frame.left, frame.top};
    buffer_.resize(size_.width, size_.height);
    screen_.assign(std::size_t(size_.width) * size_.height, 0);
}

HeadlessWindow::~HeadlessWindow() {
    display_.forget(handle_);
}

void HeadlessWindow::raise() {
    visible_ = true;
    ++raiseCount_;
}

void HeadlessWindow::resizeClient(tSize size) {
    // Negative sizes count as zero for the allocation. The loops copy only the rows and columns
    // inside both the old and the new size; the rest of the new screen starts at 0.
    std::vector<std::uint32_t> screen(std::size_t(std::max(size.width, 0)) *
                                      std::max(size.height, 0));
    for (int y = 0; y < std::min(size.height, size_.height); ++y)
        for (int x = 0; x < std::min(size.width, size_.width); ++x)
            screen[std::size_t(y) * size.width + x] = screen_[std::size_t(y) * size_.width + x];
    screen_.swap(screen);
    size_ = size;
    buffer_.resize(size.width, size.height);
}

void HeadlessWindow::present() {
    // Rows are addressed by the buffer's stride on the source side and by the screen width on the
    // destination side. takeDamage hands the rectangles over, so a second present with no new
    // damage copies nothing.
    for (const tRect& rect : buffer_.takeDamage()) {
        for (int y = rect.top; y < rect.bottom; ++y)
            std::copy(buffer_.pixels() + y * buffer_.stride() + rect.left,
                      buffer_.pixels() + y * buffer_.stride() + rect.right,
                      screen_.begin() + y * size_.width + rect.left);
        presented_.push_back(rect);
    }
}

} // namespace UIA
