/*
 * Copies UTF-8 text byte by byte, replacing control bytes with visible escapes; every other byte,
 * malformed UTF-8 included, passes through unchanged.
 */
#include "gp/src/common/PrintableText.h"

#include <cstdio>

namespace GP {

std::string printableText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char escape[8];
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Example: ESC (0x1B) becomes "\x1b" and NUL becomes "\x00".
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else if (c == 0xC2 && i + 1 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: the 8-bit controls, which some terminals obey.
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          static_cast<unsigned char>(utf8[i + 1]));
            out += escape;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace GP
