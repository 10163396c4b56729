/*
 * The Linux forms of the two standard-output helpers, through isatty and SIGPIPE.
 */
#include "app/cli/Terminal.h"

#include <csignal>
#include <unistd.h>

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}

void treatLostOutputAsHarmless() {
    std::signal(SIGPIPE, SIG_IGN);
}
