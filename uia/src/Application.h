#pragma once

#include "uia/src/EventTarget.h"
#include "uia/src/TimerManager.h"

namespace UIA {

class MessageLoop;
class WindowBase;

// The platform half of the program's application object: its timers, its quit
// flag and the default answers to commands and quit requests.
class Application : public EventTarget {
public:
    explicit Application(MessageLoop& loop, const OsBridgeFactory& bridgeFactory = {});
    ~Application() override;

    // The application of this process, while one exists.
    static Application* current();

    TimerManager& timerManager() { return timers_; }
    MessageLoop& messageLoop() { return loop_; }

    bool quitFlag() const { return quitFlag_; }
    void setQuitFlag() { quitFlag_ = true; }
    // Sets the quit flag and posts the quit command, which reaches handleEvent.
    void requestQuit();
    // Raises the quit request; true when nobody refused.
    bool askQuit();

    WindowBase* mainWindow() const { return mainWindow_; }
    void setMainWindow(WindowBase* window) { mainWindow_ = window; }

    // The default handler: the quit command asks, then closes the main window
    // and sets the quit flag. Everything else is not handled.
    bool handleEvent(int eventCode, void* data) override;

private:
    MessageLoop& loop_;
    TimerManager timers_;
    bool quitFlag_ = false;
    WindowBase* mainWindow_ = nullptr;
};

} // namespace UIA
