#pragma once

#include "gp/src/common/String.h"
#include "vwl/src/style/StyleElement.h"
#include "vwl/src/style/StyleRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace VWL {

struct tAttributeTest {
    Name name;
    AttibuteSelector::eRule rule = AttibuteSelector::Equals;
    GP::String value;

    // "!=" holds when the attribute exists and differs from the written text;
    // for a boolean attribute it holds when the boolean reading of the text
    // ("true" or "yes") differs from the attribute. A missing attribute fails
    // every test.
    bool holds(const tAttributeValue& actual) const;
};

// One simple selector with everything but states, ready to test.
struct tElementCondition {
    Name typeKey; // empty for "*"; "tree<Bar>" with a type argument
    Name styleClass;
    Name elementId;
    std::vector<tAttributeTest> attributes;
    bool directParent = false; // only for ancestors: "::" was written after it

    bool matches(const IStyleElement& element, bool withAttributes) const;
};

// State condition per state: 2 not tested, 1 must be on, 0 must be off.
using tStateCondition = std::array<std::int8_t, kWidgetStateCount>;
bool stateConditionHolds(const tStateCondition& condition, const IStyleElement& element);

class CompiledSelector {
public:
    explicit CompiledSelector(const tSelector& selector);

    // Ancestor attribute tests are skipped for the cache of a widget key.
    bool matchesWithoutStates(const IStyleElement& element, bool ancestorAttributes = true) const;
    bool statesHold(const IStyleElement& element) const {
        return stateConditionHolds(states_, element);
    }

    std::uint32_t specificity() const { return specificity_; }
    const tStateCondition& states() const { return states_; }
    const tElementCondition& subject() const { return subject_; }
    const std::vector<tElementCondition>& ancestors() const { return ancestors_; } // nearest first
    const std::string& source() const { return source_; }
    int line() const { return line_; }

private:
    tElementCondition subject_;
    tStateCondition states_;
    std::vector<tElementCondition> ancestors_;
    std::uint32_t specificity_ = 0;
    std::string source_;
    int line_ = 0;
    bool unknownState_ = false;
};

} // namespace VWL
