/*
 * Makes the first Application constructed the current one until it is destroyed, and gives the
 * default answers to quit and shutdown events. A quit goes through the message loop: requestQuit
 * posts a quit command to this object. handleEvent then asks through askQuit, destroys the main
 * window and sets the quit flag.
 */
#include "uia/src/Application.h"

#include "uia/src/Events.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/WindowBase.h"

namespace UIA {

namespace {
Application* gApplication = nullptr;
}

Application::Application(MessageLoop& loop, const OsBridgeFactory& bridgeFactory)
    : loop_(loop), timers_(bridgeFactory) {
    // A later Application does not replace the first as current().
    if (!gApplication)
        gApplication = this;
}

Application::~Application() {
    loop_.forgetTarget(this);
    if (gApplication == this)
        gApplication = nullptr;
}

Application* Application::current() {
    return gApplication;
}

void Application::finish() {
    if (WindowBase* window = mainWindow_) {
        // Cleared before destroy, so mainWindow() already returns null while the window is being
        // destroyed.
        mainWindow_ = nullptr;
        window->destroy();
    }
}

void Application::requestQuit() {
    quitFlag_ = true;
    tMessage message;
    message.id = kCommandMessage;
    message.target = this;
    message.wParam = kQuitCommand;
    loop_.post(std::move(message));
}

bool Application::askQuit() {
    bool allowQuit = true;
    // allowQuit starts true and a handler refuses through data; the base handleEvent ignores this
    // event, so without an override the answer is true.
    handleEvent(kQuitRequestEvent, &allowQuit);
    return allowQuit;
}

bool Application::handleEvent(int eventCode, void* data) {
    switch (eventCode) {
    case kDisplayLostEvent:
        // Nothing can be shown or asked any more.
        mainWindow_ = nullptr;
        // Only the flag is set here; no quit command is posted.
        quitFlag_ = true;
        return true;
    case kMainWindowDestroyedEvent:
        // As the close box, with nothing left to close.
        mainWindow_ = nullptr;
        requestQuit();
        return true;
    case kTerminateRequestEvent:
        requestQuit();
        return true;
    default:
        break;
    }
    // The command's data points at a 32-bit command id, and kQuitCommand is the only one handled.
    if (eventCode != kCommandEvent || !data || *static_cast<std::uint32_t*>(data) != kQuitCommand)
        return false;
    if (!mainWindow_) {
        // The window has already closed (after its own question): nothing left to ask.
        quitFlag_ = true;
        return true;
    }
    // A refusal leaves the main window open, and the command still counts as handled.
    if (askQuit()) {
        WindowBase* window = mainWindow_;
        mainWindow_ = nullptr;
        window->destroy();
        quitFlag_ = true;
    }
    return true;
}

} // namespace UIA
