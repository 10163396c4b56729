#pragma once

#include <optional>
#include <string>

// What `tarn-firmware` was asked to do.
struct tCommandLine {
    enum eCommand { kList, kUpdate, kHelp, kVersion };
    eCommand command = kHelp;
    bool json = false;
    std::optional<std::string> serial;
    bool all = false;                    // update every keyboard that needs it
    std::optional<std::string> simulate; // one-line keyboard description
};

// Exit codes, stable for scripts.
enum eExitCode {
    kExitOK = 0,            // updated and verified, or already up to date
    kExitNoKeyboard = 2,    // no keyboard found, or not a known model
    kExitBootFailed = 3,    // the keyboard did not come up in update mode
    kExitUpdateFailed = 4,  // the update failed
    kExitUsage = 64,        // a usage error
    kExitBusy = 75,         // another process is updating the keyboard; try again later
    kExitInterrupted = 130, // stopped by the user (second Ctrl-C)
};

// False with `error` set when the arguments make no sense.
bool parseCommandLine(int argc, const char* const* argv, tCommandLine& result, std::string& error);

const char* usageText();
