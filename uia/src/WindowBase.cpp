/*
 * Base window: create turns the caller's record into a platform spec, has the current display
 * build the native window and keeps its settings. Every other call forwards to that native window
 * and does nothing once it is gone. destroy drops the native window, discards what the UI loop has
 * queued for this object and then calls onDestroyed for subclasses.
 */
#include "uia/src/WindowBase.h"

#include "uia/src/Display.h"
#include "uia/src/DisplayScale.h"
#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/WindowPlacement.h"

namespace UIA {

WindowBase::WindowBase() = default;

WindowBase::~WindowBase() {
    // forgetTarget is repeated here because destroy skips it when no native window exists.
    destroy();
    if (MessageLoop* loop = MessageLoop::ui())
        loop->forgetTarget(this);
}

bool WindowBase::create(const tWindowCreateParams& params, int kind, std::uint32_t style,
                        std::uint32_t exStyle) {
    Display* display = currentDisplay();
    // A second create on a window that already exists fails instead of replacing it.
    if (!display || native_)
        return false;
    // An out-of-range kind falls back to a normal window.
    if (kind < kNormalWindow || kind > kOverlayWindow)
        kind = kNormalWindow;

    tNativeWindowSpec spec;
    spec.kind = kind;
    spec.style = style;
    spec.exStyle = exStyle;
    spec.layered = params.layered || (exStyle & kExStyleLayered);
    // A given background of 0 means the system colour, the same as giving none.
    spec.background = (params.flags & kBackgroundGiven) && params.backgroundColor != 0
                          ? params.backgroundColor
                          : display->systemWindowColor();
    if (params.flags & kParentGiven) {
        // A parent handle the display does not know fails creation before anything is placed.
        if (!display->isWindow(params.parent))
            return false;
        spec.parent = params.parent;
    }
    placeWindow(params, style, exStyle, *display, spec);
    // Only the size is scaled to device pixels; the position stays in screen pixels.
    const double scale = params.scale > 0 ? roundScale(params.scale) : windowScale(*display);
    if (spec.hasSize)
        spec.clientSize = toDevice(spec.clientSize, scale);
    if (params.flags & kTitleGiven)
        spec.title = params.title;

    // The state below is stored only after the native window exists, so a failed create leaves the
    // object's settings unchanged.
    native_ = display->createWindow(spec, this);
    if (!native_)
        return false;
    kind_ = kind;
    style_ = style;
    scale_ = scale;
    background_ = spec.background;
    title_ = spec.title;
    systemMenu_.clear();
    if (params.showToolbarEntry)
        systemMenu_.push_back(kShowToolbarCommand);
    if (params.showZoomEntry)
        systemMenu_.push_back(kZoomWindowCommand);
    onCreated();
    return true;
}

void WindowBase::destroy() {
    if (!native_)
        return;
    // native_ is reset first, so isCreated is already false and a destroy reached again from
    // onDestroyed returns at once.
    native_.reset();
    // What was queued for the window is gone with it, as for any destroyed window.
    if (MessageLoop* loop = MessageLoop::ui())
        loop->forgetTarget(this);
    onDestroyed();
}

void WindowBase::show() {
    if (native_)
        native_->show();
}

void WindowBase::hide() {
    if (native_)
        native_->hide();
}

void WindowBase::raise() {
    if (native_)
        native_->raise();
}

void WindowBase::setTitle(const GP::String& title) {
    title_ = title;
    if (native_)
        native_->setTitle(title);
}

tSize WindowBase::clientSize() const {
    return native_ ? native_->clientSize() : tSize{};
}

void WindowBase::invalidate(const tRect& rect) {
    if (native_)
        native_->backBuffer().damage(rect);
}

void WindowBase::present() {
    if (native_)
        native_->present();
}

bool WindowBase::handleEvent(int eventCode, void* data) {
    if (eventCode == kPaintEvent) {
        // Whatever the toolkit painted is in the back buffer already.
        present();
        return true;
    }
    if (eventCode == kCloseEvent) {
        // Only a close whose bool still allows it destroys the window; StandaloneWindow sets that
        // bool to false to veto.
        if (data && *static_cast<bool*>(data))
            destroy();
        return true;
    }
    return false;
}

} // namespace UIA
