#pragma once

#include "gp/src/common/String.h"
#include "uia/src/EventTarget.h"
#include "uia/src/TimerManager.h"

#include <cstdint>

namespace UIA {

class AppModule;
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

    // Called by the framework when the application is handed to it; false makes
    // the framework finish the application at once. The platform's own part
    // has nothing that can fail.
    virtual bool start() { return true; }
    // The last call before the framework deletes the application: closes the main window.
    virtual void finish();
    // What kind of program hosts the application.
    virtual const char* applicationKind() const { return "Standalone"; }
    // The host's own context; a standalone program has none.
    virtual std::uint64_t hostContext() const { return 0; }

    void setApplicationName(const GP::String& name) { name_ = name; }
    const GP::String& applicationName() const { return name_; }
    AppModule* module() const { return module_; }
    void setModule(AppModule* module) { module_ = module; }

    TimerManager& timerManager() { return timers_; }
    MessageLoop& messageLoop() { return loop_; }

    bool quitFlag() const { return quitFlag_; }
    void setQuitFlag() { quitFlag_ = true; }
    // Sets the quit flag and posts the quit command, which reaches handleEvent.
    void requestQuit();
    // Raises the quit request; true when nobody refused.
    bool askQuit();

    // What the program's process returns once the loop has ended.
    int exitCode() const { return exitCode_; }
    void setExitCode(int code) { exitCode_ = code; }

    WindowBase* mainWindow() const { return mainWindow_; }
    void setMainWindow(WindowBase* window) { mainWindow_ = window; }

    // The default handler: the quit command asks, then closes the main window
    // and sets the quit flag. A lost display, a destroyed main window and a
    // termination signal end the program in order. Everything else is not handled.
    bool handleEvent(int eventCode, void* data) override;

private:
    MessageLoop& loop_;
    TimerManager timers_;
    bool quitFlag_ = false;
    int exitCode_ = 0;
    WindowBase* mainWindow_ = nullptr;
    GP::String name_;
    AppModule* module_ = nullptr;
};

} // namespace UIA
