#pragma once

#include "tests/support/ChildProcess.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Runs the built tarn-firmware with these arguments, for at most a minute.
inline TestSupport::tProgramResult
tarnFirmware(std::vector<std::string> arguments,
             const std::function<void(const std::string&, int)>& onOutput = nullptr) {
    arguments.insert(arguments.begin(), TARN_FIRMWARE_PATH);
    return TestSupport::runProgram(arguments, std::chrono::seconds(60), onOutput);
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}
