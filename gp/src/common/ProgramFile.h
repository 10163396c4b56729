#pragma once

#include <optional>
#include <string>

namespace GP {

// The bytes of a named section of the running program's own file, or nothing
// when the file cannot be read or has no such section. Platform-provided.
std::optional<std::string> readProgramFileSection(const char* sectionName);

// The full path of the running program's file; empty when it cannot be told.
std::string programFilePath();

} // namespace GP
