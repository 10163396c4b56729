#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// A program that a test runs in its own process, with standard output and
// standard error captured together, and never waited for without a limit.
class ChildProcess {
public:
    struct tOptions {
        // "NAME=VALUE" entries added to (or replacing in) this process's environment.
        std::vector<std::string> environment;
        // Names removed from the environment.
        std::vector<std::string> unset;
    };

    ChildProcess() = default;
    // A child still running is killed and reaped.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `arguments[0]` is looked up on PATH when it has no slash. False when it cannot start.
    bool start(const std::vector<std::string>& arguments, const tOptions& options);
    bool start(const std::vector<std::string>& arguments) { return start(arguments, tOptions{}); }
    int pid() const { return pid_; }

    // Everything read so far.
    const std::string& output() const { return output_; }
    // Reads until `seen(output)` holds, the output ends or `limit` passes.
    bool waitForOutput(const std::function<bool(const std::string&)>& seen,
                       std::chrono::milliseconds limit);
    bool waitForText(const std::string& text, std::chrono::milliseconds limit);

    void signal(int number);
    // Stops reading, as a reader that quits early does (`| head`): the
    // child's further writes to its output fail.
    void closeOutput();
    // Reads the rest of the output and reaps the child. Its exit code; -1 when
    // it died of a signal, or was killed because `limit` passed (timedOut()).
    int wait(std::chrono::milliseconds limit);
    bool timedOut() const { return timedOut_; }
    bool exited() const { return pid_ < 0 && started_; }

private:
    // One read of what is ready, waiting at most `timeoutMs`; false at the end of the output.
    bool readSome(int timeoutMs);

    int pid_ = -1;
    int outputFd_ = -1;
    bool started_ = false;
    bool timedOut_ = false;
    int exitCode_ = -1;
    std::string output_;
};

struct tProgramResult {
    int exitCode = -1;     // -1: killed by a signal, never started, or out of time
    bool timedOut = false; // killed because it ran past its limit
    std::string output;    // standard output and standard error, interleaved
};

// Runs a program to its end, or kills it after `limit`. `onOutput` sees the
// output so far after every read and may signal the process through its pid.
tProgramResult
runProgram(const std::vector<std::string>& arguments,
           std::chrono::milliseconds limit = std::chrono::seconds(60),
           const std::function<void(const std::string& output, int pid)>& onOutput = nullptr,
           const ChildProcess::tOptions& options = {});

} // namespace TestSupport
