/*
 * Runs a program with posix_spawn, capturing its standard output and standard error through one
 * pipe, and waits for it to end. The parent reads until end of file, passing the growing output to
 * the callback after each read, then reaps the child for its exit code.
 */
#include "tests/cli/ProgramRun.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

tProgramResult runProgram(const std::vector<std::string>& arguments,
                          const std::function<void(const std::string&, int)>& onOutput) {
    tProgramResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return result;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Both streams go to the same write end, so their text is interleaved in the order the child
    // writes it. The child also drops its inherited read end.
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&files, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is taken as a path, because posix_spawn does not search PATH.
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // The parent must close its own write end, or read would never see end of file after the child
    // exits.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return result;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        result.output.append(buffer, static_cast<std::size_t>(n));
        if (onOutput)
            onOutput(result.output, pid);
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, the same value a failed pipe or spawn returns by
    // default.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
