#include "uia/src/WebAddress.h"

#include <sys/wait.h>
#include <unistd.h>

namespace UIA {

void openWebAddress(const GP::String& address) {
    // Everything is prepared before fork: the children only call exec and _exit.
    std::string text = GP::toUtf8(address);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), text.data(), nullptr};

    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        // The grandchild runs the browser opener; its parent ends at once, so
        // nobody has to wait for the browser and no zombie stays behind.
        setsid();
        if (fork() == 0) {
            execvp(argv[0], argv);
            _exit(127);
        }
        _exit(0);
    }
    waitpid(child, nullptr, 0);
}

} // namespace UIA
