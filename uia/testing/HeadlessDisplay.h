#pragma once

#include "uia/src/Display.h"
#include "uia/src/DoubleClickDetector.h"
#include "uia/src/Events.h"
#include "uia/src/Message.h"

#include <map>
#include <memory>

namespace UIA {

class HeadlessWindow;
class MessageLoop;

// A display with no server: windows exist only in memory, their events are
// injected by the caller and travel through the message loop like real ones.
class HeadlessDisplay : public Display {
public:
    explicit HeadlessDisplay(MessageLoop& loop);
    ~HeadlessDisplay() override;

    std::unique_ptr<NativeWindow> createWindow(const tNativeWindowSpec& spec,
                                               EventTarget* events) override;
    tRect workArea() override { return workArea_; }
    tRect frameMargins(std::uint32_t style, std::uint32_t exStyle) override;
    bool isWindow(std::uintptr_t handle) override;
    std::uint32_t systemWindowColor() override { return 0xF0F0F0; }
    double dotsPerInch() override { return dotsPerInch_; }

    // The density a desktop would have set; 0: none.
    void setDotsPerInch(double dpi) { dotsPerInch_ = dpi; }
    void setWorkArea(const tRect& area) { workArea_ = area; }
    // The frame drawn around captioned windows, as margins.
    void setCaptionFrame(const tRect& margins) { captionFrame_ = margins; }

    HeadlessWindow* window(std::uintptr_t handle);
    // Posts an event for the window; `data` is the event's record or null.
    void inject(std::uintptr_t handle, int eventCode, std::shared_ptr<void> data = nullptr);
    // The close box: the window decides, as with a real one.
    void injectClose(std::uintptr_t handle);

    // Typed input, in client coordinates, posted as the X11 backend posts it:
    // a press that completes a double click (same button, within the interval
    // and distance on the display's virtual clock) arrives as a double click.
    void pointerMove(std::uintptr_t handle, tPoint at, unsigned modifiers = 0);
    void pointerDown(std::uintptr_t handle, tPoint at, int button = kLeftButton);
    void pointerUp(std::uintptr_t handle, tPoint at, int button = kLeftButton);
    void pointerLeave(std::uintptr_t handle);
    // Move, press and release at one point.
    void click(std::uintptr_t handle, tPoint at, int button = kLeftButton);
    void keyDown(std::uintptr_t handle, int key, GP::String text = {}, unsigned modifiers = 0);
    void keyUp(std::uintptr_t handle, int key, GP::String text = {}, unsigned modifiers = 0);
    // A window manager's resize: the back buffer follows, then a size event is posted.
    void resize(std::uintptr_t handle, tSize clientSize);

    // The clock that double clicks are timed with; tests advance it.
    std::int64_t nowMs() const { return nowMs_; }
    void advanceTime(std::int64_t ms) { nowMs_ += ms; }

private:
    friend class HeadlessWindow;
    void forget(std::uintptr_t handle);

    MessageLoop& loop_;
    tRect workArea_{0, 0, 1920, 1040};
    double dotsPerInch_ = 0;
    tRect captionFrame_{1, 24, 1, 1};
    std::uintptr_t nextHandle_ = 1;
    std::map<std::uintptr_t, HeadlessWindow*> windows_;
    DoubleClickDetector doubleClicks_;
    std::int64_t nowMs_ = 0;
    unsigned buttonsDown_ = 0;
    std::uintptr_t pointerIn_ = 0; // the window the pointer is in
};

} // namespace UIA
