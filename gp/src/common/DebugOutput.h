#pragma once

#include <string_view>

namespace GP {

// Writes one line of diagnostics where a developer will find it: standard
// error when it is a terminal, otherwise the system log. Platform-provided.
void writeDebugLine(std::string_view line);

} // namespace GP
