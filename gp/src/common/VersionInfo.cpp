/*
 * Finds a value in the program's embedded version text. readProgramVersionString fetches the named
 * section of the running program's file and hands it to findVersionString. That function scans the
 * text line by line, tracking the most recent "[table]" header, and returns everything after the
 * first "=" of the first matching key in that table.
 */
#include "gp/src/common/VersionInfo.h"

#include "gp/src/common/ProgramFile.h"

namespace GP {
namespace {

// Strips trailing carriage returns and spaces, so CRLF text and padded lines still match; leading
// spaces are kept.
std::string_view trimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.remove_suffix(1);
    return line;
}

} // namespace

std::optional<std::string> findVersionString(std::string_view data, std::string_view table,
                                             std::string_view key) {
    std::string_view currentTable;
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        const std::string_view line = trimLineEnd(data.substr(0, end));
        data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);

        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            currentTable = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && currentTable == table &&
            line.substr(0, equals) == key)
            return std::string(line.substr(equals + 1));
    }
    return std::nullopt;
}

std::optional<std::string> readProgramVersionString(std::string_view table, std::string_view key) {
    const std::optional<std::string> data = readProgramFileSection(kVersionSectionName);
    if (!data)
        return std::nullopt;
    return findVersionString(*data, table, key);
}

} // namespace GP
