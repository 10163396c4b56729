#pragma once

#include "updater/UpdateOutcome.h"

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

// False with `error` set when the arguments make no sense.
bool parseCommandLine(int argc, const char* const* argv, tCommandLine& result, std::string& error);

const char* usageText();
