#pragma once

#include "gp/src/common/String.h"
#include "vwl/src/style/Name.h"
#include "vwl/src/style/StyleRecords.h"

#include <array>
#include <boost/variant.hpp>
#include <optional>
#include <string_view>

namespace VWL {

// Widget states that selectors test, in this order.
enum eWidgetState {
    StateEnabled,
    StateSelected,
    StateDown,
    StateOver,
    StateFocus,
    StateInput,
    StateDormant
};
constexpr int kWidgetStateCount = 7;
// Index of a state by its name ("enabled" ...); -1 when there is none.
int widgetStateIndex(std::string_view name);

// An attribute of an element: absent, a boolean, or text.
using tAttributeValue = boost::variant<AttibuteSelector::tDoesntExist, bool, GP::String>;

// What the style matcher needs of a widget; the widget toolkit implements it,
// and tests implement it without widgets.
class IStyleElement {
public:
    virtual ~IStyleElement() = default;
    virtual Name typeName() const = 0; // "Bar", "tree<Bar>"
    virtual Name styleClass() const = 0;
    virtual Name elementId() const = 0;
    virtual const IStyleElement* styleParent() const = 0;
    // Attributes the program set by name (not the built-in ones).
    virtual tAttributeValue attribute(Name name) const = 0;
    // Empty for elements without an orientation.
    virtual std::optional<bool> isHorizontal() const { return std::nullopt; }
    // The state as selectors see it: forced, or else the widget's own predicate.
    virtual bool state(eWidgetState which) const = 0;
};

// Forced states of a widget: a forced state is used instead of its predicate.
class ForcedStates {
public:
    // False when the name is not a state.
    bool force(std::string_view stateName, bool on);
    void release(std::string_view stateName);
    std::optional<bool> forced(eWidgetState which) const { return forced_[which]; }
    bool resolve(eWidgetState which, bool predicate) const {
        return forced_[which].value_or(predicate);
    }

private:
    std::array<std::optional<bool>, kWidgetStateCount> forced_{};
};

} // namespace VWL
