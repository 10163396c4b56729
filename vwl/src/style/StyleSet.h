#pragma once

#include "vwl/src/style/CompiledSelector.h"
#include "vwl/src/style/PropertyValue.h"
#include "vwl/src/style/StyleRecords.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace VWL {

class IStyleResources;

// One declaration as it competes for a property: its selector and value.
struct tCandidate {
    std::shared_ptr<const CompiledSelector> selector;
    tPropertyValue value;
};
using CandidatePtr = std::shared_ptr<const tCandidate>;

// What a widget keeps for one property: the candidates whose selector matches
// it apart from states, best first. States are tested when the value is read.
class PropertyList {
public:
    PropertyList() = default;
    explicit PropertyList(std::vector<CandidatePtr> entries) : entries_(std::move(entries)) {}

    // The first value whose state condition holds now, or null.
    const tPropertyValue* find(const IStyleElement& element) const {
        for (const CandidatePtr& c : entries_)
            if (c->selector->statesHold(element))
                return &c->value;
        return nullptr;
    }
    const std::vector<CandidatePtr>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<CandidatePtr> entries_;
};

// The compiled rules of a stylesheet, the candidate lists per property and the
// cache of matches per widget key. Starts with the built-in default style.
class StyleSet {
public:
    StyleSet();

    // Compiles parsed rules, replacing the current ones. Composite properties
    // are derived first; pictures and fonts are resolved through the resources
    // when given.
    void setRules(std::vector<tStyle> styles, IStyleResources* resources = nullptr);

    const std::vector<tStyle>& rules() const { return rules_; }
    // The candidates of a property, best first. Made on demand: a widget's
    // list holds only the candidates that match it.
    std::vector<CandidatePtr> candidates(Name property) const;

    // The widget's list for a property (cached by widget key and property).
    PropertyList buildList(const IStyleElement& element, Name property) const;
    // Builds the list and reads it at once; for elements that keep no lists.
    const tPropertyValue* resolve(const IStyleElement& element, Name property) const;

    std::size_t cacheSize() const { return cache_.size(); }

private:
    struct tKey {
        const void* type;
        const void* style;
        const void* id;
        const void* property;
        bool operator==(const tKey& o) const {
            return type == o.type && style == o.style && id == o.id && property == o.property;
        }
    };
    struct tKeyHash {
        std::size_t operator()(const tKey& k) const noexcept;
    };

    // A declaration of a rule: it competes once for each selector of its rule.
    // Kept per property instead of one candidate per selector and declaration,
    // so that memory follows the size of the stylesheet.
    struct tEntry {
        std::uint32_t rule;
        std::uint32_t declaration;
    };
    using SelectorPtr = std::shared_ptr<const CompiledSelector>;

    // Every (selector, declaration) pair of the property that `keep` accepts, best first.
    template <typename Keep> std::vector<CandidatePtr> collect(Name property, Keep keep) const;

    std::vector<tStyle> rules_;
    std::vector<std::vector<SelectorPtr>> selectors_; // per rule
    std::unordered_map<Name, std::vector<tEntry>> entries_;
    mutable std::unordered_map<tKey, std::vector<CandidatePtr>, tKeyHash> cache_;
};

// Colour slots and their property names.
extern const char* const kColorProperties[7];
extern const char* const kColorPaletteProperties[7];

// Reads colour slot `slot`: the colour list and the palette list of that slot
// are searched; a non-zero palette number takes the colour from the palette
// source's "palette%d-color%d" property, with the plain colour as its default.
std::uint32_t readColor(const IStyleElement& element, const PropertyList& colors,
                        const PropertyList& palettes, int slot, const StyleSet& styles,
                        const IStyleElement* paletteSource, std::uint32_t fallback);

} // namespace VWL
