/*
 * Runs the program on X11: opens the display on a new message loop, makes it current, starts the
 * module and runs the loop on its application, then shuts down. The result is the application's
 * exit code: 1 when there is no module, or no display and no onNoDisplay, and 0 when start-up
 * fails or gives no application.
 */
#include "uia/src/EntryRoutine.h"

#include "uia/src/AppModule.h"
#include "uia/src/Application.h"
#include "uia/src/Display.h"
#include "uia/src/MessageLoop.h"
#include "uia/src/linux/TerminationSignals.h"
#include "uia/src/x11/X11Display.h"
#include "uia/src/x11/X11StartupNotification.h"

#include <cstdlib>
#include <memory>

namespace UIA {

int runEntryRoutine(const tEntrySetup& setup) {
    AppModule* module = AppModule::current();
    if (!module)
        return 1;
    MessageLoop loop;
    std::string unusable;
    std::unique_ptr<Display> display = X11Display::open(loop, nullptr, &unusable);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        // The open's own explanation wins; otherwise the message tells a set but unreachable
        // DISPLAY from an unset or empty one.
        const std::string reason =
            !unusable.empty() ? unusable
            : name && *name   ? std::string("the X display \"") + name + "\" cannot be reached"
                              : std::string("no X display is set (DISPLAY is empty)");
        return setup.onNoDisplay ? setup.onNoDisplay(reason) : 1;
    }
    setCurrentDisplay(display.get());
    module->setArguments(setup.arguments);
    TerminationSignals signals(loop);

    int exitCode = 0;
    if (module->startUp()) {
        if (Application* application = module->application()) {
            loop.run(*application);
            exitCode = application->exitCode();
        }
    }
    module->shutDown();
    // A start that showed no window (it handed over to the running one) ends the launch too.
    completeStartupNotification(static_cast<X11Display&>(*display).connection(), 0);
    // Cleared before the display itself is destroyed on return.
    setCurrentDisplay(nullptr);
    return exitCode;
}

} // namespace UIA
