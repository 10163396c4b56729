/*
 * Top-level window whose close and destroy events go through the application while it is the
 * application's main window: a close asks whether to quit, and destruction is reported as the main
 * window's end.
 */
#include "uia/src/StandaloneWindow.h"

#include "uia/src/Application.h"
#include "uia/src/Events.h"

namespace UIA {

bool StandaloneWindow::create(const tWindowCreateParams& params, int kind, std::uint32_t style,
                              std::uint32_t exStyle) {
    // The child bit is cleared, so this window is always created without it, whatever style the
    // caller passes.
    return WindowBase::create(params, kind, style & ~std::uint32_t(kStyleChild), exStyle);
}

bool StandaloneWindow::handleEvent(int eventCode, void* data) {
    Application* application = Application::current();
    // The object stays: its timer may still drive a running update to its end.
    if (eventCode == kDestroyedEvent && application && application->mainWindow() == this)
        return application->handleEvent(kMainWindowDestroyedEvent, nullptr);
    if (eventCode != kCloseEvent || !application || application->mainWindow() != this)
        return WindowBase::handleEvent(eventCode, data);

    bool* allowClose = static_cast<bool*>(data);
    // A refused quit vetoes the close through the bool the close event carries, and the event
    // counts as handled.
    if (!application->askQuit()) {
        *allowClose = false;
        return true;
    }
    WindowBase::handleEvent(eventCode, data);
    // The window stops being the main window before the quit is requested.
    application->setMainWindow(nullptr);
    application->requestQuit();
    return true;
}

} // namespace UIA
