#pragma once

#include <optional>
#include <string>
#include <vector>

// What `tarn-updater` was asked to do.
struct tUpdaterCommandLine {
    bool help = false;
    bool version = false;
    std::optional<std::string> simulate; // one-line keyboard description, as tarn-firmware's
    std::vector<std::string> files;      // handed to a running instance when one exists
};

enum eUpdaterExitCode {
    kUpdaterExitOK = 0,
    kUpdaterExitNoDisplay = 2, // no X display to show the window on
    kUpdaterExitUsage = 64,
};

// False with `error` set when the arguments make no sense.
bool parseUpdaterCommandLine(int argc, const char* const* argv, tUpdaterCommandLine& result,
                             std::string& error);

const char* updaterUsageText();
