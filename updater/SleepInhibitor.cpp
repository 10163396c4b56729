#include "updater/SleepInhibitor.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// logind's lock lasts as long as systemd-inhibit runs its command. The command
// reads a pipe that only this process can write to, so it ends, and the lock
// with it, when we close the pipe or die in any way; the holder and its child
// form a process group of their own, which is also killed on release.
SleepInhibitor::SleepInhibitor(const char* who, const char* why) {
    if (access("/run/systemd/seats", F_OK) != 0)
        return;
    int lifeline[2];
    if (pipe2(lifeline, O_CLOEXEC) != 0)
        return;
    std::string whoOption = std::string("--who=") + who;
    std::string whyOption = std::string("--why=") + why;
    const char* argv[] = {"systemd-inhibit",
                          "--what=sleep:shutdown",
                          whoOption.c_str(),
                          whyOption.c_str(),
                          "--mode=block",
                          "cat",
                          nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Its complaints (no permission, no bus) would only confuse the update's output.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, lifeline[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "systemd-inhibit", &files, &attributes, const_cast<char* const*>(argv),
                     environ) == 0) {
        holder_ = pid;
        lifeline_ = lifeline[1];
    } else {
        close(lifeline[1]);
    }
    close(lifeline[0]);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
}

SleepInhibitor::~SleepInhibitor() {
    if (holder_ <= 0)
        return;
    close(lifeline_);
    kill(-holder_, SIGTERM);
    waitpid(holder_, nullptr, 0);
}
