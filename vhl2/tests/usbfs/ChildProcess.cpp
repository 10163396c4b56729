/*
 * Spawns a program with its standard output and error redirected into one pipe and collects what
 * it writes until the pipe reaches end of file or the time limit passes. On the limit the child is
 * killed. The child is always reaped, and the exit code is returned only for a normal exit.
 */
#include "vhl2/tests/usbfs/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VHL2 {

int runProgram(const std::vector<std::string>& arguments, std::string& output,
               std::chrono::milliseconds limit) {
    int pipeFds[2];
    // Both ends close on exec. The dup2 actions give the child plain descriptors 1 and 2, so only
    // those reach the program.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or read would never see end of file.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool killed = false;
    char chunk[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        pollfd readable{pipeFds[0], POLLIN, 0};
        // A poll timeout or error loops back to recheck the deadline.
        if (poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t got = read(pipeFds[0], chunk, sizeof chunk);
        // Zero means every writer has closed the pipe, normally because the program exited.
        if (got <= 0)
            break;
        output.append(chunk, static_cast<size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    // Reaps the child even after SIGKILL and retries when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (killed || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace VHL2
