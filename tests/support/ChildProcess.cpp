/*
 * Runs a test's program as a child process through posix_spawnp, with its standard output and
 * standard error sent into one close-on-exec pipe and gathered into a string. start spawns it in a
 * new process group, with an environment built from this process's own plus the options. readSome
 * does one poll and one read; waitForOutput and waitForText repeat it until a deadline. wait reaps
 * the child, killing it at its limit, then drains what the pipe already holds. runProgram chains
 * start, reading with a callback, and wait under one deadline, and the destructor kills and reaps
 * any child not yet reaped.
 */
#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace TestSupport {

namespace {

// An entry without '=' is its own name, since find gives npos and substr then takes the whole
// string.
std::string nameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// Keeps each entry whose name is neither unset nor replaced, then appends options.environment in
// its own order. For example PATH=/bin and HOME=/h, with environment {HOME=/t} and unset {PATH},
// give {HOME=/t}.
std::vector<std::string> environmentFor(const ChildProcess::tOptions& options) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = nameOf(entry);
        bool drop = false;
        for (const std::string& u : options.unset)
            drop = drop || u == name;
        for (const std::string& added : options.environment)
            drop = drop || nameOf(added) == name;
        if (!drop)
            result.push_back(entry);
    }
    result.insert(result.end(), options.environment.begin(), options.environment.end());
    return result;
}

using Clock = std::chrono::steady_clock;

// Truncates to whole milliseconds and gives 0 once the deadline has passed, so poll never gets a
// negative (endless) timeout; less than one millisecond left counts as 0.
int millisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

} // namespace

// The reap is retried on EINTR so no zombie is left; wait sets pid_ to -1 after reaping, so a
// finished child is not signalled here.
ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (outputFd_ >= 0)
        close(outputFd_);
}

bool ChildProcess::start(const std::vector<std::string>& arguments, const tOptions& options) {
    if (started_ || arguments.empty())
        return false;
    // O_CLOEXEC keeps both ends out of the child except as its dup2'd stdout and stderr, so the
    // pipe ends only when the child and whatever inherited those descriptors are gone.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    // Its own process group, so that a test can end it with whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id is its own pid.
    posix_spawnattr_setpgroup(&attributes, 0);

    // argv and envp need writable char pointers, so the strings are copied; these vectors must
    // outlive the posix_spawnp call.
    std::vector<std::string> args = arguments;
    std::vector<std::string> environment = environmentFor(options);
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp returns an error number rather than setting errno; a nonzero value means no
    // child exists.
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The write end is closed at once, success or failure; if this process kept it, reads would
    // never see end of file.
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        return false;
    }
    started_ = true;
    pid_ = pid;
    outputFd_ = fds[0];
    return true;
}

bool ChildProcess::readSome(int timeoutMs) {
    if (outputFd_ < 0)
        return false;
    pollfd readable{outputFd_, POLLIN, 0};
    // A timeout, EINTR or data all return true, so callers keep reading while time is left; only
    // end of output or a read error returns false.
    const int ready = poll(&readable, 1, timeoutMs);
    if (ready < 0 && errno == EINTR)
        return true;
    if (ready <= 0)
        return true;
    char chunk[4096];
    const ssize_t got = read(outputFd_, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
        return true;
    // A read of 0 means every writer has gone; any error other than EINTR is treated the same and
    // closes the descriptor.
    if (got <= 0) {
        close(outputFd_);
        outputFd_ = -1;
        return false;
    }
    output_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

// The predicate is checked before each read, so output already gathered can satisfy it without
// waiting. At the deadline or the end of output, the result is the predicate's last answer.
bool ChildProcess::waitForOutput(const std::function<bool(const std::string&)>& seen,
                                 std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (seen(output_))
            return true;
        const int left = millisecondsLeft(deadline);
        if (left == 0 || !readSome(left))
            return seen(output_);
    }
}

// Searches all output so far, so text split across two reads is still found.
bool ChildProcess::waitForText(const std::string& text, std::chrono::milliseconds limit) {
    return waitForOutput(
        [&](const std::string& out) { return out.find(text) != std::string::npos; }, limit);
}

void ChildProcess::signal(int number) {
    if (pid_ > 0)
        kill(pid_, number);
}

// After this, wait and runProgram read nothing more, and output() keeps what was read before.
void ChildProcess::closeOutput() {
    if (outputFd_ >= 0)
        close(outputFd_);
    outputFd_ = -1;
}

// With no child (never started or already reaped) the stored code comes back, so a second call
// repeats the first result.
int ChildProcess::wait(std::chrono::milliseconds limit) {
    if (pid_ < 0)
        return exitCode_;
    const auto deadline = Clock::now() + limit;
    int status = 0;
    for (;;) {
        // WNOHANG lets the loop drain the pipe between checks; a child blocked writing into a full
        // pipe would otherwise never exit.
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_)
            break;
        const int left = millisecondsLeft(deadline);
        // SIGKILL cannot be caught, so the blocking waitpid that follows returns.
        if (left == 0) {
            kill(pid_, SIGKILL);
            timedOut_ = true;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        // The output closes when the child (and whatever inherited it) ends.
        if (outputFd_ >= 0)
            readSome(left < 50 ? left : 50);
        else
            usleep(5000);
    }
    // Marks the child as reaped, so the destructor and signal no longer use a pid the system may
    // reuse.
    pid_ = -1;
    // What is still buffered in the pipe; a grandchild may keep it open, so do not wait for its
    // end.
    for (pollfd readable{outputFd_, POLLIN, 0}; outputFd_ >= 0 && poll(&readable, 1, 0) > 0;) {
        if (!readSome(0))
            break;
    }
    // Both a time-out and a death by signal give -1.
    exitCode_ = !timedOut_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
}

// One deadline covers both the reading loop and the final wait. Each round waits for the output to
// grow past what onOutput last saw; the pid passed with it stays valid until wait reaps the child.
tProgramResult runProgram(const std::vector<std::string>& arguments,
                          std::chrono::milliseconds limit,
                          const std::function<void(const std::string&, int)>& onOutput,
                          const ChildProcess::tOptions& options) {
    tProgramResult result;
    ChildProcess child;
    // On failure the result keeps exitCode -1, timedOut false and empty output.
    if (!child.start(arguments, options))
        return result;
    const auto deadline = Clock::now() + limit;
    std::size_t seen = 0;
    while (millisecondsLeft(deadline) > 0) {
        const bool more =
            child.waitForOutput([&](const std::string& out) { return out.size() > seen; },
                                std::chrono::milliseconds(millisecondsLeft(deadline)));
        if (child.output().size() > seen) {
            seen = child.output().size();
            if (onOutput)
                onOutput(child.output(), child.pid());
        }
        // more is false when the output ended or the deadline passed without growth; either way
        // the child is left to wait.
        if (!more)
            break;
    }
    // The +1 gives wait a positive limit, so a child that is just ending gets at least one more
    // millisecond before it is killed.
    result.exitCode = child.wait(std::chrono::milliseconds(millisecondsLeft(deadline) + 1));
    result.timedOut = child.timedOut();
    result.output = child.output();
    return result;
}

} // namespace TestSupport
