#pragma once

#include "uia/src/EventTarget.h"
#include "uia/src/NativeWindow.h"
#include "uia/src/WindowCreateParams.h"

#include <memory>
#include <vector>

namespace UIA {

// A window of ours: creation from the record, the native window it owns, and
// the default answers to the platform's window events.
class WindowBase : public EventTarget {
public:
    WindowBase();
    ~WindowBase() override;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    // False when the parent is given but gone, or the platform refuses.
    bool create(const tWindowCreateParams& params, int kind, std::uint32_t style,
                std::uint32_t exStyle = 0);
    void destroy();
    bool isCreated() const { return native_ != nullptr; }

    NativeWindow* native() { return native_.get(); }
    std::uintptr_t handle() const { return native_ ? native_->handle() : 0; }
    int kind() const { return kind_; }
    std::uint32_t style() const { return style_; }
    std::uint32_t backgroundColor() const { return background_; }
    // Entries the caller asked for in the system menu; the platform may have no such menu.
    const std::vector<int>& systemMenuCommands() const { return systemMenu_; }

    void show();
    void hide();
    void raise();
    void setTitle(const GP::String& title);
    const GP::String& title() const { return title_; }
    // In device pixels.
    tSize clientSize() const;
    // Device pixels per unit of the window's record and of its content.
    double scale() const { return scale_; }

    BackBuffer* backBuffer() { return native_ ? &native_->backBuffer() : nullptr; }
    void invalidate(const tRect& rect);
    void present();

    // Paint copies the damaged back buffer to the screen; close (the close box)
    // destroys the window. Everything else is not handled.
    bool handleEvent(int eventCode, void* data) override;

protected:
    virtual void onCreated() {}
    virtual void onDestroyed() {}

private:
    std::unique_ptr<NativeWindow> native_;
    int kind_ = kNormalWindow;
    std::uint32_t style_ = 0;
    std::uint32_t background_ = 0;
    double scale_ = 1;
    std::vector<int> systemMenu_;
    GP::String title_;
};

} // namespace UIA
