#include "uia/src/Session.h"

#include <cstdlib>
#include <string>

namespace UIA {

GP::String sessionName() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return {};
    std::string name = display;
    // The screen number does not make another session: ":0.1" is ":0".
    const std::size_t colon = name.rfind(':');
    const std::size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos)
        name.erase(dot);
    return GP::fromUtf8(name);
}

} // namespace UIA
