/*
 * Builds the text dump: describe walks the tree depth first and describeOne formats one widget per
 * line.
 */
#include "vwl/src/widgets/TreeDescription.h"

#include "vwl/src/widgets/Widget.h"

#include <sstream>

namespace VWL {

namespace {

// Indexed by eWidgetState, so the order must match that enum.
const char* const kStateNames[kWidgetStateCount] = {"enabled", "selected", "down",   "over",
                                                    "focus",   "input",    "dormant"};

void describeSubtree(const Widget& widget, int depth, std::ostringstream& out) {
    // A hidden widget is left out together with its whole subtree.
    if (!widget.isVisible())
        return;
    // Two spaces per level of depth.
    out << std::string(std::size_t(depth) * 2, ' ') << TreeDescription::describeOne(widget) << '\n';
    for (const auto& child : widget.children())
        describeSubtree(*child, depth + 1, out);
}

} // namespace

std::string TreeDescription::describeOne(const Widget& widget) {
    std::ostringstream out;
    out << widget.getTypeName().str();
    if (!widget.name().empty())
        out << " #" << GP::toUtf8(widget.name());
    if (!widget.styleClassText().empty())
        out << " ." << widget.styleClassText();
    if (!widget.attributes().empty()) {
        out << " [";
        bool first = true;
        // Attributes appear in the container's iteration order, separated by single spaces.
        for (const auto& [name, value] : widget.attributes()) {
            out << (first ? "" : " ") << name << '=' << GP::toUtf8(value);
            first = false;
        }
        out << ']';
    }
    std::string states;
    // Each state that holds, forced states included, adds ':' and its name, e.g. ":enabled:over".
    for (int i = 0; i < kWidgetStateCount; ++i)
        if (widget.state(eWidgetState(i)))
            states += std::string(":") + kStateNames[i];
    if (!states.empty())
        out << ' ' << states;
    const UIA::tRect r = widget.windowRect();
    // The rectangle prints as left,top widthxheight in window coordinates.
    out << " (" << r.left << ',' << r.top << ' ' << r.width() << 'x' << r.height() << ')';
    const GP::String text = widget.displayText();
    if (!text.empty())
        out << " \"" << GP::toUtf8(text) << '"';
    return out.str();
}

std::string TreeDescription::describe(const Widget& root) {
    std::ostringstream out;
    describeSubtree(root, 0, out);
    return out.str();
}

} // namespace VWL
