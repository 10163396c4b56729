#pragma once

#include <functional>
#include <string>
#include <vector>

namespace UIA {

struct tEntrySetup {
    std::vector<std::string> arguments; // the command line without the program name
    // Called when no display server can be reached, with the reason; its
    // result is the exit code, and the module is not started.
    std::function<int(const std::string& reason)> onNoDisplay;
};

// The program's entry routine: opens the X server of $DISPLAY, calls the module's startUp,
// runs the message loop until the application quits when it started, and
// calls shutDown in every case. Returns the application's exit code (or what
// onNoDisplay returned). Termination signals reach the application meanwhile.
int runEntryRoutine(const tEntrySetup& setup);

} // namespace UIA
