/*
 * Builds color values and recovers from syntax errors for the grammar's rules, writing into the
 * same per-buffer records and line count that the inline actions use.
 */
#include "vwl/src/style/StyleGrammarActions.h"

namespace VWL {

void StyleGrammarActions::endColor() {
    std::uint32_t argb = 0;
    // Three components without alpha give an opaque color, so {255, 128, 0} becomes 0xFFFF8000.
    if (!colorHasAlpha && components.size() == 3) {
        argb = 0xFF000000u;
    } else if (colorHasAlpha && components.size() == 4) {
        argb = (components[3] & 0xFFu) << 24;
    } else {
        // Any other count, such as four components without alpha, is reported and yields color 0,
        // so the declaration still gets a value.
        owner.reportError(line, "PARSER ERROR at line " + std::to_string(line) +
                                    ": invalid color declaration");
        value = tPropertyValue::color(0);
        return;
    }
    argb +=
        ((components[0] & 0xFFu) << 16) + ((components[1] & 0xFFu) << 8) + (components[2] & 0xFFu);
    value = tPropertyValue::color(argb);
}

void StyleGrammarActions::recover(Iterator& first, Iterator last, Iterator where,
                                  const std::string& expected, char stop, bool after,
                                  bool dropStyle) {
    owner.reportError(line,
                      "PARSER ERROR at line " + std::to_string(line) + ": Expecting " + expected);
    Iterator p = where;
    while (p != last) {
        if (*p == '/' && p + 1 != last && p[1] == '/') {
            while (p != last && *p != '\n')
                ++p;
            continue; // the "\n" itself is read below, where it may be the stop
        }
        if (*p == '/' && p + 1 != last && p[1] == '*') {
            p += 2;
            // Line ends inside a block comment go through countLineEnd, so text read again after
            // backtracking is not counted twice; an unclosed comment runs to the end.
            while (p != last && !(*p == '*' && p + 1 != last && p[1] == '/')) {
                if (*p == '\n')
                    countLineEnd(p, p + 1);
                ++p;
            }
            p = (p == last) ? last : p + 2;
            continue;
        }
        if (*p == '\n')
            countLineEnd(p, p + 1);
        if (*p == stop) {
            if (after)
                ++p;
            break;
        }
        ++p;
    }
    // Writing through first gives the grammar its resume position: on the stop character, or just
    // past it when after is true.
    first = p;
    if (dropStyle)
        discardStyle();
}

} // namespace VWL
