#pragma once

#include <string>

namespace VWL {

class Widget;

// The visible tree as text, for tests and diagnostics: one line per widget,
// indented by depth, with type name, id, style class, attributes, the
// pseudo-classes that hold, window rectangle and text.
//   Bar #root .Main (0,0 628x336)
//     Button #ok .Action [hasFocus=true] :enabled:over (10,300 105x33) "OK"
class TreeDescription {
public:
    static std::string describe(const Widget& root);
    static std::string describeOne(const Widget& widget);
};

} // namespace VWL
