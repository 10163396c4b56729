#pragma once

#include <string>
#include <string_view>

namespace GP {

// UTF-8 text made safe to print on a terminal: control characters (C0, DEL,
// C1, NUL included) become visible escapes such as \x1b or \u009b, so that
// text from a device or a file can neither steer the terminal nor cut a line.
// Everything else is left as it is.
std::string printableText(std::string_view utf8);

} // namespace GP
