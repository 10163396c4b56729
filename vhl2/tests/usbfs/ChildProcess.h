#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace VHL2 {

// Runs a program with this process's environment (the testbed's and the
// preload library's among it), collecting standard output and error.
// Returns its exit status, or -1 when it could not start, died of a signal or
// was killed after `limit`.
int runProgram(const std::vector<std::string>& arguments, std::string& output,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace VHL2
