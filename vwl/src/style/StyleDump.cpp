/*
 * Prints parsed selectors and property values back as text for the stylesheet tool, writing
 * selectors with the stylesheet's own operator symbols.
 */
#include "vwl/src/style/StyleDump.h"

#include <cstdio>

namespace VWL {

// A separator goes before every simple selector but the first: "::" for a direct parent and a
// space otherwise, so the first one's directParent is never shown. Parts follow in a fixed order
// (type, <argument>, .class, #id, [attributes], :states), as in Bar.c#id[x=y]:!over.
std::string selectorText(const tSelector& selector) {
    std::string text;
    bool first = true;
    for (const tSimpleSelector& s : selector.simple) {
        if (!first)
            text += s.directParent ? "::" : " ";
        first = false;
        text += s.typeName;
        if (!s.typeArgument.empty())
            text += "<" + s.typeArgument + ">";
        if (!s.styleClass.empty())
            text += "." + s.styleClass;
        if (!s.elementId.empty())
            text += "#" + s.elementId;
        // Indexed by the attribute rule; the first two slots print no operator.
        static const char* const ops[] = {"", "", "=", "^=", "$=", "*=", "!="};
        for (const tAttrSelector& a : s.attributes)
            text += "[" + a.name + ops[a.rule] + a.value + "]";
        for (const tStateSelector& st : s.states)
            text += std::string(":") + (st.expected ? "" : "!") + st.name;
    }
    return text;
}

// The variant kind is checked before the unit, so an integer prints as a number whatever its unit.
// %.9g keeps enough digits to read a float back exactly. Pictures, fonts and points reach the last
// branch and print as "" because toText is empty for them.
std::string valueText(const tPropertyValue& v) {
    // Indexed by the unit, so this order must follow Property::eUnit.
    static const char* const units[] = {"none",   "px",    "%",       "bool", "url",
                                        "string", "color", "picture", "font", "point"};
    char buffer[64];
    std::string value;
    if (v.empty())
        value = "-";
    else if (v.isInteger())
        value = std::to_string(v.toInt());
    else if (v.isFloat())
        std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v.toFloat())),
            value = buffer;
    else if (v.unit == Property::BoolKind)
        value = v.toBool() ? "true" : "false";
    else if (v.unit == Property::ColorKind)
        std::snprintf(buffer, sizeof buffer, "#%08X", v.toColor()), value = buffer;
    else
        value = "\"" + v.toText() + "\"";
    return value + " " + units[v.unit];
}

} // namespace VWL
