#include "gp/src/common/DebugOutput.h"

#include <string>
#include <syslog.h>
#include <unistd.h>

namespace GP {

void writeDebugLine(std::string_view line) {
    if (isatty(STDERR_FILENO)) {
        std::string whole(line);
        whole += '\n';
        // One write, so lines from two threads never interleave.
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, whole.data(), whole.size());
        return;
    }
    syslog(LOG_DEBUG, "%.*s", static_cast<int>(line.size()), line.data());
}

} // namespace GP
