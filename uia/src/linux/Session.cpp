/*
 * Reduces an X display name to one canonical form, so that spellings of the same display give the
 * same session name. It drops the screen, strips leading zeros, collapses DECnet's double colon,
 * lowercases the protocol and host, and turns local hosts into ":N". sessionName applies this to
 * DISPLAY and returns empty when DISPLAY is unset.
 */
#include "uia/src/Session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unistd.h>

namespace UIA {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool isThisMachine(const std::string& host) {
    if (host.empty() || host == "unix" || host == "localhost" || host == "127.0.0.1" ||
        host == "::1" || host == "[::1]")
        return true;
    char own[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even when
    // truncated.
    return gethostname(own, sizeof own - 1) == 0 && host == lowerCase(own);
}

} // namespace

std::string canonicalDisplayName(const std::string& name) {
    // [protocol/]host:display[.screen]; an IPv6 host has colons of its own.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string::npos)
        return name;
    std::string host = name.substr(0, colon);
    std::string number = name.substr(colon + 1);
    const std::size_t dot = number.find('.');
    if (dot != std::string::npos)
        number.erase(dot);
    // Anything that is not a plain number, such as "host:abc", is returned unchanged.
    if (number.empty() ||
        !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
        return name;
    number = std::to_string(std::stoul(number));
    // DECnet's "host::0" names the same display as "host:0" would.
    if (!host.empty() && host.back() == ':' && host.find(':') == host.size() - 1)
        host.pop_back();
    std::string protocol;
    const std::size_t slash = host.find('/');
    if (slash != std::string::npos) {
        protocol = lowerCase(host.substr(0, slash));
        host.erase(0, slash + 1);
    }
    host = lowerCase(host);
    // For example, "Unix/LocalHost:01.0" keeps "01", which becomes "1"; the protocol "unix" then
    // yields ":1".
    if (protocol == "unix" || protocol == "local" || isThisMachine(host))
        return ":" + number;
    return host + ":" + number;
}

GP::String sessionName() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return {};
    return GP::fromUtf8(canonicalDisplayName(display));
}

} // namespace UIA
