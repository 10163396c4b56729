#pragma once

#include "uia/src/Display.h"
#include "uia/src/NativeWindow.h"

#include <vector>

namespace UIA {

class EventTarget;
class HeadlessDisplay;

// A window in memory: what was asked of it is kept for the test to read, and
// present() copies the damaged rectangles to an in-memory screen.
class HeadlessWindow : public NativeWindow {
public:
    HeadlessWindow(HeadlessDisplay& display, std::uintptr_t handle, const tNativeWindowSpec& spec,
                   EventTarget* events);
    ~HeadlessWindow() override;

    std::uintptr_t handle() const override { return handle_; }
    tSize clientSize() const override { return size_; }
    tPoint clientPosition() const override { return position_; }
    void show() override { visible_ = true; }
    void hide() override { visible_ = false; }
    void raise() override;
    void setTitle(const GP::String& title) override { spec_.title = title; }
    BackBuffer& backBuffer() override { return buffer_; }
    void present() override;

    // The back buffer is remade at the new size (its pixels are lost, as on
    // every backend) and the screen keeps what fits.
    void resizeClient(tSize size);

    EventTarget* events() const { return events_; }
    const tNativeWindowSpec& spec() const { return spec_; }
    bool isVisible() const { return visible_; }
    int raiseCount() const { return raiseCount_; }
    const std::vector<tRect>& presentedRects() const { return presented_; }
    void clearPresentedRects() { presented_.clear(); }
    std::uint32_t screenPixel(int x, int y) const { return screen_[y * size_.width + x]; }

private:
    HeadlessDisplay& display_;
    std::uintptr_t handle_;
    tNativeWindowSpec spec_;
    EventTarget* events_;
    tSize size_;
    tPoint position_;
    bool visible_ = false;
    int raiseCount_ = 0;
    BackBuffer buffer_;
    std::vector<std::uint32_t> screen_;
    std::vector<tRect> presented_;
};

} // namespace UIA
