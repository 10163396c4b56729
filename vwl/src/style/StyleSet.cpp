/*
 * Compiles parsed stylesheet rules and answers which declarations apply to a widget for a
 * property. setRules copies each rule's selectors into compiled form and indexes every declaration
 * by property name as a (rule, declaration) pair, clearing the match cache. buildList caches, per
 * widget type, style class, element id and property, the pairs whose subject fits, then keeps
 * those that match the widget now apart from states. PropertyList::find tests the states when a
 * value is read. resolve does the whole test in one pass without the cache, and readColor combines
 * a colour list with a palette lookup through resolve.
 */
#include "vwl/src/style/StyleSet.h"

#include "vwl/src/style/CompositeProperties.h"
#include "vwl/src/style/StyleParser2.h"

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

// Both arrays list the same seven colour slots in the same order; each palette name is the colour
// name with "-palette" appended.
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

// Keys compare by pointer identity, so the hash mixes the four identity pointers: it starts from
// the type and folds in style, id and property in that order, with each step depending on the seed
// so far.
std::size_t StyleSet::tKeyHash::operator()(const tKey& k) const noexcept {
    std::hash<const void*> h;
    std::size_t seed = h(k.type);
    for (const void* p : {k.style, k.id, k.property})
        seed ^= h(p) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed;
}

// The defaults are parsed without resources, so a fresh set is never empty; a later setRules
// replaces them entirely rather than adding to them.
StyleSet::StyleSet() {
    StyleParser2 parser;
    parser.processString(kDefaultStyle);
    setRules(parser.takeStyles());
}

// Entries hold indices into rules_ and cached lists point at the old selectors, so the index and
// cache are rebuilt from scratch. For example, rule 0 with selectors "A, B" and declarations
// colour then size gives selectors_[0] = {A, B}, entries_[colour] = {(0,0)} and entries_[size] =
// {(0,1)}.
void StyleSet::setRules(std::vector<tStyle> styles, IStyleResources* resources) {
    rules_ = std::move(styles);
    selectors_.clear();
    entries_.clear();
    cache_.clear();
    selectors_.reserve(rules_.size());
    for (std::uint32_t r = 0; r < rules_.size(); ++r) {
        tStyle& rule = rules_[r];
        // Runs before the declarations are indexed below, so the index sees the rule as this call
        // leaves it.
        deriveCompositeProperties(rule, resources);
        std::vector<SelectorPtr> compiled;
        compiled.reserve(rule.selectors.size());
        for (const tSelector& s : rule.selectors)
            compiled.push_back(std::make_shared<const CompiledSelector>(s));
        selectors_.push_back(std::move(compiled));
        for (std::uint32_t d = 0; d < rule.declarations.size(); ++d)
            entries_[rule.declarations[d].name].push_back({r, d});
    }
}

// Example: entries (0,0) then (2,1), rule 0 with selectors A (specificity 1) and B (10), rule 2
// with C (10). Addition order is A, B, C; the sort gives B, C, A, with B ahead of C because it was
// added first.
template <typename Keep>
std::vector<CandidatePtr> StyleSet::collect(Name property, Keep keep) const {
    std::vector<CandidatePtr> list;
    auto it = entries_.find(property);
    if (it == entries_.end())
        return list;
    // In the order of addition: rule, declaration, selector.
    for (const tEntry& e : it->second)
        for (const SelectorPtr& selector : selectors_[e.rule])
            if (keep(*selector))
                list.push_back(std::make_shared<const tCandidate>(
                    tCandidate{selector, rules_[e.rule].declarations[e.declaration].value}));
    // Stable: equal specificity keeps the order of addition, earlier first.
    std::stable_sort(list.begin(), list.end(), [](const CandidatePtr& a, const CandidatePtr& b) {
        return a->selector->specificity() > b->selector->specificity();
    });
    return list;
}

// Accepts every selector, so the result is every selector and declaration pair of the property.
std::vector<CandidatePtr> StyleSet::candidates(Name property) const {
    return collect(property, [](const CompiledSelector&) { return true; });
}

PropertyList StyleSet::buildList(const IStyleElement& element, Name property) const {
    // First the candidates for this widget key. Only what the key decides is
    // tested here (type, style class, element id of the subject): attributes and
    // ancestors differ between widgets of one key and change over time.
    tKey key{element.typeName().identity(), element.styleClass().identity(),
             element.elementId().identity(), property.identity()};
    // cache_ is mutable so a const set can fill it; it grows by one list per new key and property
    // until setRules clears it.
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        it = cache_
                 .emplace(key, collect(property,
                                       [&](const CompiledSelector& selector) {
                                           return selector.subject().matches(element, false);
                                       }))
                 .first;
    }
    // Then what matches this widget now, attributes and ancestors included.
    std::vector<CandidatePtr> kept;
    // Filtering keeps the cached order, so the list stays best first; states are left for
    // PropertyList::find.
    for (const CandidatePtr& c : it->second)
        if (c->selector->matchesWithoutStates(element, true))
            kept.push_back(c);
    return PropertyList(std::move(kept));
}

// Same winner as buildList followed by find, but with states tested now and nothing cached.
const tPropertyValue* StyleSet::resolve(const IStyleElement& element, Name property) const {
    auto it = entries_.find(property);
    if (it == entries_.end())
        return nullptr;
    // The first of the best: what the sorted candidate list would give.
    const tPropertyValue* best = nullptr;
    // The !best test lets a first match of specificity 0 win; later the strict > keeps the earlier
    // of equal specificities, as the stable sort does. A (5) matching first stays over a later B
    // (5), and a later C (7) replaces it.
    std::uint32_t bestSpecificity = 0;
    for (const tEntry& e : it->second)
        for (const SelectorPtr& selector : selectors_[e.rule])
            if ((!best || selector->specificity() > bestSpecificity) &&
                selector->matchesWithoutStates(element, true) && selector->statesHold(element)) {
                best = &rules_[e.rule].declarations[e.declaration].value;
                bestSpecificity = selector->specificity();
            }
    return best;
}

// Example: palette number 3 for slot 2 looks up "palette3-color2" on paletteSource; if that is
// missing or unreadable, the plain colour is returned.
std::uint32_t readColor(const IStyleElement& element, const PropertyList& colors,
                        const PropertyList& palettes, int slot, const StyleSet& styles,
                        const IStyleElement* paletteSource, std::uint32_t fallback) {
    const tPropertyValue* color = colors.find(element);
    std::uint32_t plain = color ? color->toColor(fallback) : fallback;
    const tPropertyValue* palette = palettes.find(element);
    int number = palette ? palette->toInt(0) : 0;
    // A missing palette declaration, a palette of 0, or no palette source all give the plain
    // colour, or the fallback when no colour is declared.
    if (number == 0 || !paletteSource)
        return plain;
    // 48 bytes hold the 13 literal characters plus two ints of up to 11 characters each and the
    // terminator.
    char name[48];
    std::snprintf(name, sizeof name, "palette%d-color%d", number, slot);
    const tPropertyValue* entry = styles.resolve(*paletteSource, Name(name));
    return entry ? entry->toColor(plain) : plain;
}

} // namespace VWL
