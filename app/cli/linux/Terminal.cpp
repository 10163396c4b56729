#include "app/cli/Terminal.h"

#include <unistd.h>

bool standardOutputIsTerminal() {
    return isatty(STDOUT_FILENO) == 1;
}
