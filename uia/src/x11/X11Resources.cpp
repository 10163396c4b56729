/*
 * Scans X resource text line by line for the name Xft.dpi, ignoring blanks around the name and the
 * value. It returns the value of the last such line as a number, or 0 when that value is not a
 * plain positive finite number.
 */
#include "uia/src/x11/X11Resources.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace UIA {

namespace {
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // The length runs from the first to the last non-blank character, so "  96 " yields "96".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
} // namespace

double xftDpi(const std::string& resources) {
    std::istringstream lines(resources);
    std::string line;
    double dpi = 0;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || trimmed(line.substr(0, colon)) != "Xft.dpi")
            continue;
        const std::string value = trimmed(line.substr(colon + 1));
        char* end = nullptr;
        // end must reach the string's end, so "96dpi" or "96 x" gives 0 rather than 96.
        const double number = std::strtod(value.c_str(), &end);
        // As with Xlib's own lookup, the last entry of a name counts.
        dpi = !value.empty() && *end == '\0' && number > 0 && std::isfinite(number) ? number : 0;
    }
    return dpi;
}

} // namespace UIA
