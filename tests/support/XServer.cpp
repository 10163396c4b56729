/*
 * Starts a private Xvfb and the programs a test runs against it, as children spawned with
 * posix_spawnp. start passes -displayfd so the server picks a free display and writes its number
 * to a pipe, which becomes name_. spawn and run then launch clients with DISPLAY set to that name.
 * Spawned pids go into children_ with the server first, and the destructor ends them in reverse
 * order.
 */
#include "tests/support/XServer.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// An unset PATH falls back to /usr/bin:/bin; an empty entry, as in "a::b" or a trailing colon, is
// tried as "/" followed by program.
bool XServer::installed(const char* program) {
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= paths.size()) {
        std::size_t end = paths.find(':', start);
        if (end == std::string::npos)
            end = paths.size();
        const std::string candidate = paths.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        // After the last entry, end + 1 passes the string's size and ends the loop.
        start = end + 1;
    }
    return false;
}

bool XServer::xvfbInstalled() {
    return installed("Xvfb");
}

XServer::~XServer() {
    // Helpers first, the server last.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        ::kill(*it, SIGTERM);
        // Each child is reaped, including a server already ended by kill(), so none is left a
        // zombie.
        waitpid(*it, nullptr, 0);
    }
}

// Any inherited DISPLAY is dropped, and this server's name is added only when withDisplay, so the
// server itself gets none. Output goes to /dev/null, extraFd becomes descriptor 3 in the child,
// and the result is the pid or -1.
int XServer::launch(const std::vector<std::string>& argv, bool withDisplay, int extraFd) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            environment.emplace_back(*e);
    if (withDisplay)
        environment.push_back("DISPLAY=" + name_);
    std::vector<char*> envp, args;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto& a : copy)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devNull, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, devNull, STDOUT_FILENO);
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extraFd, 3);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(devNull);
    return failed ? -1 : pid;
}

bool XServer::start(const std::string& screen, const std::vector<std::string>& options) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // -displayfd: the server picks a free display number and writes it to us.
    std::vector<std::string> argv{"Xvfb", "-displayfd", "3",   "-screen", "0",
                                  screen, "-nolisten",  "tcp", "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    const int pid = launch(argv, false, fds[1]);
    // Only the server keeps the write end, so a server that dies makes read see end of file
    // instead of waiting.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    // Recorded before the number arrives, so a server that never reports one is still ended by the
    // destructor.
    children_.push_back(pid);
    std::string number;
    pollfd readable{fds[0], POLLIN, 0};
    char c;
    // Reads one byte at a time up to the newline, waiting at most 10 s for each; a timeout, error
    // or end of file ends the number early.
    while (poll(&readable, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // A server that gave no number stays in children_ and is ended with the others.
    if (number.empty())
        return false;
    name_ = ":" + number;
    return true;
}

void XServer::kill() {
    // The server is the first child.
    if (!children_.empty())
        ::kill(children_.front(), SIGKILL);
}

bool XServer::spawn(const std::vector<std::string>& argv) {
    const int pid = launch(argv, true, -1);
    if (pid < 0)
        return false;
    children_.push_back(pid);
    return true;
}

// Unlike spawn, the pid is not recorded; the program is waited for here without a time limit, and
// a death by signal gives -1.
int XServer::run(const std::vector<std::string>& argv) {
    const int pid = launch(argv, true, -1);
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
