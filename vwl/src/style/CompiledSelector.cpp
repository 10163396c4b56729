/*
 * Turns a parsed selector into conditions that can be tested against style elements. The last
 * simple selector becomes the subject, with its state conditions kept apart. The other simple
 * selectors become ancestor conditions, stored nearest first, and a specificity is summed from all
 * of them. matchesWithoutStates checks the subject and then climbs styleParent for each ancestor.
 * statesHold tests widget states separately, so the structure can be matched once and the states
 * checked on their own.
 */
#include "vwl/src/style/CompiledSelector.h"

namespace VWL {

namespace {

// A "*" or empty type leaves the key empty, which typeMatches treats as any type. A type argument
// is folded into the key, so tree with argument Bar gives "tree<Bar>".
tElementCondition compile(const tSimpleSelector& s) {
    tElementCondition c;
    if (s.typeName != "*" && !s.typeName.empty())
        c.typeKey =
            Name(s.typeArgument.empty() ? s.typeName : s.typeName + "<" + s.typeArgument + ">");
    if (!s.styleClass.empty())
        c.styleClass = Name(s.styleClass);
    if (!s.elementId.empty())
        c.elementId = Name(s.elementId);
    for (const tAttrSelector& a : s.attributes)
        c.attributes.push_back({Name(a.name), a.rule, GP::fromUtf8(a.value)});
    return c;
}

// Id, class and type add fixed amounts, each attribute adds 16, and the constructor adds 256 for
// each tested state. A condition with an id, a class, a type and one attribute sums 0x1000000 +
// 0x10000 + 1 + 16 = 0x1010011.
std::uint32_t weight(const tElementCondition& c) {
    std::uint32_t w = 0;
    if (!c.elementId.empty())
        w += 0x1000000;
    if (!c.styleClass.empty())
        w += 0x10000;
    if (!c.typeKey.empty())
        w += 1;
    return w + 16 * static_cast<std::uint32_t>(c.attributes.size());
}

bool typeMatches(Name key, Name type) {
    if (key.empty() || key == type)
        return true;
    // A key without argument matches every argument: "tree" matches "tree<Bar>".
    const std::string& k = key.str();
    const std::string& t = type.str();
    // The longer name must continue with '<' right after the key, so "tree" does not match
    // "treeview".
    return t.size() > k.size() && t[k.size()] == '<' && t.compare(0, k.size(), k) == 0;
}

const Name kGetClass("getClass"), kGetStyle("getStyle"), kGetId("getId"),
    kIsHorizontal("isHorizontal");

// getClass, getStyle and getId read the element's type name, style class and id instead of an
// attribute. isHorizontal gives a boolean, or a missing value when the element reports no
// orientation.
tAttributeValue attributeOf(const IStyleElement& e, Name name) {
    if (name == kGetClass)
        return GP::fromUtf8(e.typeName().str());
    if (name == kGetStyle)
        return GP::fromUtf8(e.styleClass().str());
    if (name == kGetId)
        return GP::fromUtf8(e.elementId().str());
    if (name == kIsHorizontal) {
        if (auto h = e.isHorizontal())
            return *h;
        return AttibuteSelector::tDoesntExist{};
    }
    return e.attribute(name);
}

} // namespace

bool tAttributeTest::holds(const tAttributeValue& actual) const {
    // For a boolean, only "true" and "yes" read as true, and every rule other than NotEquals
    // compares for equality. A value that is neither boolean nor text fails every rule.
    if (const bool* b = boost::get<bool>(&actual)) {
        bool written = value == u"true" || value == u"yes";
        return rule == AttibuteSelector::NotEquals ? *b != written : *b == written;
    }
    const GP::String* v = boost::get<GP::String>(&actual);
    if (!v)
        return false;
    switch (rule) {
    case AttibuteSelector::Equals:
        return *v == value;
    case AttibuteSelector::StartsWith:
        // The size check keeps a shorter value from passing. An empty written value holds for
        // StartsWith, EndsWith and Contains on any text.
        return v->compare(0, value.size(), value) == 0 && v->size() >= value.size();
    case AttibuteSelector::EndsWith: {
        // The last occurrence must end exactly at the end of the value. For "abab" and "ab", rfind
        // finds it at 2, and 2 + 2 equals the length 4.
        auto at = v->rfind(value);
        return at != GP::String::npos && at + value.size() == v->size();
    }
    case AttibuteSelector::Contains:
        return v->find(value) != GP::String::npos;
    case AttibuteSelector::NotEquals:
        return *v != value;
    }
    return false;
}

bool tElementCondition::matches(const IStyleElement& e, bool withAttributes) const {
    if (!typeMatches(typeKey, e.typeName()))
        return false;
    if (!styleClass.empty() && styleClass != e.styleClass())
        return false;
    if (!elementId.empty() && elementId != e.elementId())
        return false;
    // Without attributes, only type, class and id are compared.
    if (withAttributes)
        for (const tAttributeTest& test : attributes)
            if (!test.holds(attributeOf(e, test.name)))
                return false;
    return true;
}

bool stateConditionHolds(const tStateCondition& condition, const IStyleElement& element) {
    for (int i = 0; i < kWidgetStateCount; ++i)
        if (condition[i] != 2 && element.state(static_cast<eWidgetState>(i)) != (condition[i] == 1))
            return false;
    return true;
}

CompiledSelector::CompiledSelector(const tSelector& selector)
    : source_(selector.source), line_(selector.line) {
    // Every state starts untested, so an empty selector leaves a subject with no conditions and a
    // specificity of 0.
    states_.fill(2);
    const auto& simple = selector.simple;
    if (simple.empty())
        return;
    subject_ = compile(simple.back());
    specificity_ = weight(subject_);
    for (const tStateSelector& s : simple.back().states) {
        int index = widgetStateIndex(s.name);
        // A state the toolkit does not know never holds, so the rule can never apply.
        if (index < 0) {
            unknownState_ = true;
            continue;
        }
        // A state written twice keeps its last value and counts only once toward the specificity
        // below.
        states_[index] = s.expected ? 1 : 0;
    }
    for (std::int8_t s : states_)
        if (s != 2)
            specificity_ += 256;
    // Walks from the second-to-last simple selector back to the first, so ancestors_ holds the
    // nearest first. The "::" flag is read from the following simple selector: for a b :: c, the
    // flag read from c goes onto b's condition.
    for (std::size_t i = simple.size() - 1; i-- > 0;) {
        tElementCondition c = compile(simple[i]);
        c.directParent = simple[i + 1].directParent;
        specificity_ += weight(c);
        ancestors_.push_back(std::move(c));
    }
}

bool CompiledSelector::matchesWithoutStates(const IStyleElement& element,
                                            bool ancestorAttributes) const {
    if (unknownState_ || !subject_.matches(element, true))
        return false;
    const IStyleElement* current = &element;
    // Each ancestor condition takes the nearest matching element above the previous one. A
    // direct-parent condition may try only the immediate parent, and running out of parents fails
    // the match. States are not tested here.
    for (const tElementCondition& condition : ancestors_) {
        for (;;) {
            current = current->styleParent();
            if (!current)
                return false;
            if (condition.matches(*current, ancestorAttributes))
                break;
            if (condition.directParent)
                return false;
        }
    }
    return true;
}

} // namespace VWL
