#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace GP {

// The program file carries its version data in a section of its own, written
// at link time (cmake/TarnVersionInfo.cmake), as text:
//     FileVersionNumber=1.1.2.110
//     [000004b0]
//     FileVersion=1.1.2 (R110)
// A "[table]" line opens a string table; "key=value" lines belong to the table above them.
constexpr const char* kVersionSectionName = ".tarn.version";

// A string of one table of the version data, or nothing when the table or key is absent.
std::optional<std::string> findVersionString(std::string_view versionData, std::string_view table,
                                             std::string_view key);

// The same, read from the running program's own file. Nothing when the program
// carries no version data, so the caller keeps its built-in text.
std::optional<std::string> readProgramVersionString(std::string_view table, std::string_view key);

} // namespace GP
