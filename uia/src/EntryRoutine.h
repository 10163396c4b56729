#pragma once

#include <functional>
#include <string>
#include <vector>

namespace UIA {

struct tEntrySetup {
    std::vector<std::string> arguments; // the command line without the program name
    // Windows in memory only, for tests and pictures; otherwise the X server of $DISPLAY.
    bool headless = false;
    // Called when no display server can be reached, with the reason; its
    // result is the exit code, and the module is not started.
    std::function<int(const std::string& reason)> onNoDisplay;
};

// The program's entry routine: opens the display, calls the module's startUp,
// runs the message loop until the application quits when it started, and
// calls shutDown in every case. Returns 0 (or what onNoDisplay returned).
int runEntryRoutine(const tEntrySetup& setup);

} // namespace UIA
