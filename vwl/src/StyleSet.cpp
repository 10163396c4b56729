/*
 * Holds the stylesheet rules and answers, for a widget and a property name, which declarations may
 * apply. The constructor loads built-in defaults through setRules. setRules turns each rule into
 * one candidate per declaration and selector, grouped by property name and sorted strongest
 * selector first. buildList filters those candidates in two passes: the first is cached per type,
 * style class, element id and property, and the second reruns on every call. resolve walks the
 * full list and returns the first value whose selector and states hold now, and readColor uses it
 * to redirect a color through a palette.
 */
#include "vwl/src/StyleSet.h"

#include "vwl/src/CompositeProperties.h"
#include "vwl/src/StyleParser2.h"

#include <algorithm>
#include <cstdio>

namespace VWL {

namespace {
// The defaults every widget has before a stylesheet is loaded.
const char kDefaultStyle[] =
    " * { background-color:rgb(192, 192, 192); background-border-color:rgb(128, 128, 128);  "
    "foreground-color:rgb(0, 0, 0); } \n"
    "*:down { background-color:rgb(176, 176, 176); }                           \n"
    "*:over { background-color:rgb(208, 208, 208); }                           \n"
    "Bar { background-color:rgb(32, 32, 32); /*margin:2; spacing:2;*/ }        \n";
} // namespace

// Both arrays hold seven names in the same order: entry i of kColorPaletteProperties is entry i of
// this array with "-palette" appended.
const char* const kColorProperties[7] = {"background-color",
                                         "selection-background-color",
                                         "foreground-color",
                                         "selection-foreground-color",
                                         "dye-color",
                                         "background-border-color",
                                         "foreground-border-color"};
const char* const kColorPaletteProperties[7] = {"background-color-palette",
                                                "selection-background-color-palette",
                                                "foreground-color-palette",
                                                "selection-foreground-color-palette",
                                                "dye-color-palette",
                                                "background-border-color-palette",
                                                "foreground-border-color-palette"};

// Starts from the hash of the type pointer and folds in the other three pointers in turn, shifting
// the running seed each time so the field order affects the result. Only pointer identity is
// hashed, so two keys hash alike only when they refer to the very same objects.
std::size_t StyleSet::tKeyHash::operator()(const tKey& k) const noexcept {
    std::hash<const void*> h;
    std::size_t seed = h(k.type);
    for (const void* p : {k.style, k.id, k.property})
        seed ^= h(p) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed;
}

// Parses the built-in defaults and installs them, with the resources argument left at its default,
// so a widget has colors before any stylesheet is loaded.
StyleSet::StyleSet() {
    StyleParser2 parser;
    parser.processString(kDefaultStyle);
    setRules(parser.takeStyles());
}

// Replaces every rule and drops both the candidate lists and the per-key cache, whose entries hold
// candidates of the old rules. Each declaration gives one candidate per selector of its rule, and
// all candidates of one selector share one compiled selector. For example, a rule with two
// selectors and three declarations adds six candidates under three property names.
void StyleSet::setRules(std::vector<tStyle> styles, IStyleResources* resources) {
    rules_ = std::move(styles);
    candidates_.clear();
    cache_.clear();
    for (tStyle& rule : rules_) {
        deriveCompositeProperties(rule, resources);
        std::vector<std::shared_ptr<const CompiledSelector>> compiled;
        for (const tSelector& s : rule.selectors)
            compiled.push_back(std::make_shared<const CompiledSelector>(s));
        for (const tDeclaration& d : rule.declarations)
            for (const auto& selector : compiled)
                candidates_[d.name].push_back(
                    std::make_shared<const tCandidate>(tCandidate{selector, d.value}));
    }
    // Stable: equal specificity keeps the order of addition, earlier first.
    for (auto& [name, list] : candidates_)
        std::stable_sort(list.begin(), list.end(),
                         [](const CandidatePtr& a, const CandidatePtr& b) {
                             // Descending: a candidate of specificity 3 is placed before one of 1,
                             // so the first match found in a list is the strongest.
                             return a->selector->specificity() > b->selector->specificity();
                         });
}

// Returns a shared empty list for a property no rule declares, so callers can iterate without
// checking. The reference into the map lasts only until setRules clears it.
const std::vector<CandidatePtr>& StyleSet::candidates(Name property) const {
    static const std::vector<CandidatePtr> none;
    auto it = candidates_.find(property);
    return it == candidates_.end() ? none : it->second;
}

PropertyList StyleSet::buildList(const IStyleElement& element, Name property) const {
    // Pass 1: the candidates for this widget key. Only what the key decides is
    // tested here (type, style class, element id of the subject): attributes and
    // ancestors differ between widgets of one key and change over time.
    tKey key{element.typeName().identity(), element.styleClass().identity(),
             element.elementId().identity(), property.identity()};
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        std::vector<CandidatePtr> matching;
        // Candidates are copied in their sorted order, so the cached list and every list built
        // from it stay strongest first.
        for (const CandidatePtr& c : candidates(property))
            if (c->selector->subject().matches(element, false))
                matching.push_back(c);
        // The first pass is kept for this key until setRules clears the cache, so it runs once per
        // key, not once per widget.
        it = cache_.emplace(key, std::move(matching)).first;
    }
    // Pass 2: what matches this widget now, attributes and ancestors included.
    std::vector<CandidatePtr> kept;
    for (const CandidatePtr& c : it->second)
        if (c->selector->matchesWithoutStates(element, true))
            kept.push_back(c);
    // statesHold is not tested, unlike in resolve, so the list can still hold candidates whose
    // states are off right now.
    return PropertyList(std::move(kept));
}

// Does not use the cache. It tests each candidate for the property, strongest first, on selector
// and states together, and returns a pointer to the first one's stored value. It returns nullptr
// when the property is unknown or no candidate holds.
const tPropertyValue* StyleSet::resolve(const IStyleElement& element, Name property) const {
    auto it = candidates_.find(property);
    if (it == candidates_.end())
        return nullptr;
    for (const CandidatePtr& c : it->second)
        if (c->selector->matchesWithoutStates(element, true) && c->selector->statesHold(element))
            return &c->value;
    return nullptr;
}

// Takes the plain color from colors, or fallback when none is found. A nonzero palette number from
// palettes then redirects the lookup to "palette<number>-color<slot>", resolved on paletteSource,
// with the plain color as that entry's fallback. With palette 2 and slot 3 the name is
// palette2-color3. A palette of zero or none, or a null paletteSource, returns the plain color.
std::uint32_t readColor(const IStyleElement& element, const PropertyList& colors,
                        const PropertyList& palettes, int slot, const StyleSet& styles,
                        const IStyleElement* paletteSource, std::uint32_t fallback) {
    const tPropertyValue* color = colors.find(element);
    std::uint32_t plain = color ? color->toColor(fallback) : fallback;
    const tPropertyValue* palette = palettes.find(element);
    int number = palette ? palette->toInt(0) : 0;
    if (number == 0 || !paletteSource)
        return plain;
    char name[48];
    // The fixed text and two ints of at most 11 characters each need 36 bytes with the terminator,
    // so 48 never truncates.
    std::snprintf(name, sizeof name, "palette%d-color%d", number, slot);
    const tPropertyValue* entry = styles.resolve(*paletteSource, Name(name));
    return entry ? entry->toColor(plain) : plain;
}

} // namespace VWL
