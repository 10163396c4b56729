#include "app/cli/SleepInhibitor.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// logind's lock lasts as long as systemd-inhibit runs its command; the holder
// and its child form a process group of their own, which ends the lock when killed.
SleepInhibitor::SleepInhibitor(const char* why) {
    if (access("/run/systemd/seats", F_OK) != 0)
        return;
    std::string whyOption = std::string("--why=") + why;
    const char* argv[] = {"systemd-inhibit", "--what=sleep:shutdown", "--who=tarn-firmware",
                          whyOption.c_str(), "--mode=block", "sleep", "infinity", nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Its complaints (no permission, no bus) would only confuse the update's output.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "systemd-inhibit", &files, &attributes, const_cast<char* const*>(argv),
                     environ) == 0)
        holder_ = pid;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
}

SleepInhibitor::~SleepInhibitor() {
    if (holder_ <= 0)
        return;
    kill(-holder_, SIGTERM);
    waitpid(holder_, nullptr, 0);
}
