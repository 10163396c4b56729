#pragma once

#include <functional>
#include <string>
#include <vector>

struct tProgramResult {
    int exitCode = -1; // -1: killed by a signal or never started
    std::string output; // standard output and standard error, interleaved
};

// Runs a program and collects what it prints. `onOutput` sees the output so far
// after every read and may send the process signals through the pid it is given.
tProgramResult runProgram(const std::vector<std::string>& arguments,
                          const std::function<void(const std::string& output, int pid)>& onOutput = nullptr);
